#pragma once

#include <QColor>

// The colour with its own opacity multiplied by `opacity`, as a view fades what it draws.
inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
