/*
 * Compares two images pixel by pixel, inside an optional rectangle, and summarises only the pixels
 * that changed. The summary holds their count, a per-channel median colour, and the median
 * contrast of each changed pixel against its old value.
 */
#include "MarkPixels.h"

#include "GlyphContrast.h"

#include <algorithm>
#include <vector>

namespace {

template <typename T>
T median(std::vector<T>& values)
{
    // nth_element reorders the vector in place; for an even count it picks the upper middle, so
    // {1,2,3,4} gives 3.
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

namespace MarkPixels {

Mark between(const QImage& without, const QImage& with, const QRect& within)
{
    // Both images are converted to one format so that equal colours give equal pixel values.
    const QImage before = without.convertToFormat(QImage::Format_ARGB32);
    const QImage after = with.convertToFormat(QImage::Format_ARGB32);
    Mark mark;
    // Images of different sizes give an empty mark: 0 pixels, an invalid colour and a contrast of
    // 0.
    if (before.size() != after.size())
        return mark;
    const QRect area = within.isNull() ? after.rect() : within.intersected(after.rect());
    std::vector<int> red, green, blue;
    std::vector<double> ratios;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb drawn = after.pixel(x, y);
            const QRgb under = before.pixel(x, y);
            if (drawn == under)
                continue;
            red.push_back(qRed(drawn));
            green.push_back(qGreen(drawn));
            blue.push_back(qBlue(drawn));
            ratios.push_back(GlyphContrast::ratio(QColor(drawn), QColor(under)));
        }
    mark.pixels = int(ratios.size());
    if (ratios.empty())
        return mark;
    // Each channel takes its median separately, so the colour need not match any single changed
    // pixel.
    mark.color = QColor(median(red), median(green), median(blue));
    mark.contrast = median(ratios);
    return mark;
}

} // namespace MarkPixels
