#pragma once

#include <QList>
#include <QtNumeric>
#include <algorithm>

// The middle of the values, the mean of the middle two for an even count; NaN (printed "nan") for
// none.
inline double median(QList<double> values)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}
