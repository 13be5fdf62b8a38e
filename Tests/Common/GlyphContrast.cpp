/*
 * Measures how well an icon's glyph reads against a panel colour. over composes the icon on a
 * solid panel. of then compares each fully opaque glyph pixel of that composite with the panel
 * through ratio, and reports the median.
 */
#include "GlyphContrast.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Relative luminance from sRGB channels in 0..1: each channel is linearised, then weighted 0.2126,
// 0.7152 and 0.0722, so white gives 1 and black gives 0.
double luminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

namespace GlyphContrast {

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the arguments does not matter: white on black gives (1 + 0.05) / (0 + 0.05) =
    // 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage over(const QImage& icon, const QColor& panel)
{
    // RGB32 has no alpha, so the result is opaque everywhere, and the transparent parts of the
    // icon show the panel colour.
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(0, 0, icon);
    return shown;
}

double of(const QImage& shown, const QImage& glyph, const QColor& panel, QPoint offset)
{
    std::vector<double> ratios;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) {
            const QPoint at = QPoint(x, y) + offset;
            // Glyph pixels that map outside `shown` through the offset are skipped, as are partly
            // transparent ones.
            if (qAlpha(glyph.pixel(x, y)) == 255 && shown.rect().contains(at))
                ratios.push_back(ratio(shown.pixelColor(at), panel));
        }
    if (ratios.empty())
        return 0;
    // The partial sort puts only the element at index size/2 in its sorted place. For an even
    // count this is the upper of the two middle values, e.g. index 2 of 4 ratios.
    std::nth_element(ratios.begin(), ratios.begin() + qsizetype(ratios.size() / 2), ratios.end());
    return ratios[ratios.size() / 2];
}

} // namespace GlyphContrast
