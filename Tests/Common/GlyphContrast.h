#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

// How well an icon's glyph reads on a panel, measured as the WCAG contrast ratio (1 to 21; 3 is
// the least for graphics) of the glyph's own pixels with the panel's colour.
namespace GlyphContrast {

double ratio(const QColor& a, const QColor& b);
// The icon drawn over a panel of that colour, as a tray shows it.
QImage over(const QImage& icon, const QColor& panel);
// The median ratio, over the pixels that `glyph` covers fully (alpha 255; its origin at `offset`
// in `shown`), of `shown` with `panel`; 0 when the glyph covers no pixel fully.
double of(const QImage& shown, const QImage& glyph, const QColor& panel, QPoint offset = QPoint());

} // namespace GlyphContrast
