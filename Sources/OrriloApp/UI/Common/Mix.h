#pragma once

#include <QColor>

// The value `progress` of the way from `from` to `to`, as looks move between two states.
inline double mix(double from, double to, double progress) { return from + (to - from) * progress; }

// The same for each channel of a colour, alpha included.
inline QColor mix(const QColor& from, const QColor& to, double progress)
{
    return QColor::fromRgbF(
        float(mix(from.redF(), to.redF(), progress)), float(mix(from.greenF(), to.greenF(), progress)),
        float(mix(from.blueF(), to.blueF(), progress)), float(mix(from.alphaF(), to.alphaF(), progress)));
}
