/*
 * Draws the hints that follow the pointer while a placing tool is active: a translucent "Add text"
 * label, or a white rounded tile holding a rectangle or circle glyph and a small plus. Each draw
 * function places its hint through the matching public centre function, so any caller that asks
 * for the centre gets the same point that is drawn. Both functions save the painter first and
 * restore it last, so the caller's pen, brush, font and render hints come back unchanged.
 */
#include "UI/Editor/Views/Canvas/PlacementHintPainter.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace PlacementHintPainter {

namespace {

const QString textHint = QStringLiteral("Add text");

// Holds a value to a range whose upper bound wins when the bounds cross (a tiny canvas).
double held(double value, double lower, double upper) { return std::min(std::max(value, lower), upper); }

// Starts from the application font so the family follows the platform, and sets a pixel size so
// the hint keeps one height whatever the font's point size.
QFont hintFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QPointF textHintCentre(const QPointF& q, const QSizeF& size)
{
    // Puts the label's centre 40 points right of and 4 points above the pointer, at least 47
    // points from each side and 18 points from the top and bottom. For a pointer at (380, 5) on a
    // 400 × 300 canvas: x = 420 is held to 353 and y = 1 to 18. Below a width of 94 the bounds
    // cross and `held` keeps the upper one.
    return QPointF(held(q.x() + 1 + 39, 47, size.width() - 39 - 8), held(q.y() - 4, 18, size.height() - 10 - 8));
}

QPointF shapeBadgeCentre(const QPointF& q, const QSizeF& size)
{
    // Puts the badge's centre 37 points right of and 16 points above the pointer, held 25 points
    // (half of `badgeSide` plus 8) inside every edge, so the tile always keeps an 8-point margin.
    // A pointer at (0, 0) gives (37, 25).
    return QPointF(held(q.x() + 20 + 17, 25, size.width() - 17 - 8), held(q.y() - 16, 25, size.height() - 17 - 8));
}

void drawTextHint(QPainter& painter, const QPointF& q, const QSizeF& canvasSize, const QColor& primary)
{
    painter.save();
    const QFont font = hintFont(12, QFont::Medium);
    const QFontMetricsF metrics(font);
    // Measures the label so that the text rectangle can be centred exactly on the computed point.
    const QSizeF label(metrics.horizontalAdvance(textHint), metrics.height());
    const QPointF centre = textHintCentre(q, canvasSize);
    painter.setFont(font);
    painter.setPen(EditorViewColors::withOpacity(primary, 0.72));
    painter.drawText(
        QRectF(centre.x() - label.width() / 2, centre.y() - label.height() / 2, label.width(), label.height()),
        Qt::AlignCenter, textHint);
    painter.restore();
}

void drawShapeBadge(QPainter& painter, EditorTool tool, const QPointF& q, const QSizeF& canvasSize,
                    const QColor& accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = shapeBadgeCentre(q, canvasSize);
    const QRectF tile(centre.x() - badgeSide / 2, centre.y() - badgeSide / 2, badgeSide, badgeSide);
    painter.fillPath(ContinuousRoundedRect::path(tile, 6), QColor(255, 255, 255, 219));
    // The 2-point stroke runs on a path inset by 1 with a radius one smaller, so it covers just
    // the tile's outer 2 points and never spills past the fill.
    painter.strokePath(ContinuousRoundedRect::path(tile.adjusted(1, 1, -1, -1), 5),
                       QPen(EditorViewColors::withOpacity(accent, 0.95), 2));

    // The tile is white in both appearances: its glyph takes the light appearance's primary colour.
    const QColor glyph = EditorViewColors::withOpacity(Qt::black, 0.78);
    const QPen glyphPen(glyph, 1.5);
    // Only the rectangle tool gets the rounded 14 × 10 glyph; every other tool gets a circle of
    // radius 6. That branch clears the brush so the circle is only an outline.
    if (tool == EditorTool::rectangle) {
        const QRectF shape(centre.x() - 7, centre.y() - 5, 14, 10);
        painter.strokePath(ContinuousRoundedRect::path(shape, 2), glyphPen);
    } else {
        painter.setPen(glyphPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 6, 6);
    }
    const QFont plusFont = hintFont(11, QFont::Bold);
    const QFontMetricsF metrics(plusFont);
    const QSizeF plus(metrics.horizontalAdvance(QStringLiteral("+")), metrics.height());
    // Puts the plus 9 points up and to the left of the centre, at the glyph's top-left corner.
    const QPointF plusCentre = centre + QPointF(-9, -9);
    painter.setFont(plusFont);
    painter.setPen(glyph);
    painter.drawText(
        QRectF(plusCentre.x() - plus.width() / 2, plusCentre.y() - plus.height() / 2, plus.width(), plus.height()),
        Qt::AlignCenter, QStringLiteral("+"));
    painter.restore();
}

} // namespace PlacementHintPainter
