#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// A mark that a change of state draws (the keyboard's ring, the ring of a chosen cell), read from
// two pictures of the same window, without and with it: the mark is the pixels that differ.
namespace MarkPixels {

struct Mark
{
    // How many pixels differ.
    int pixels = 0;
    // The mark's colour: the median of each channel over its pixels as drawn.
    QColor color;
    // The median WCAG contrast ratio of each of its pixels with the same pixel without the mark.
    double contrast = 0;
};

// The pixels of `with` that differ from `without` (inside `within`, when given), both of one size.
Mark between(const QImage& without, const QImage& with, const QRect& within = QRect());

} // namespace MarkPixels
