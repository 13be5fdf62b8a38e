/*
 * Maps the editor's tool symbol names to SymbolDrawing routines that draw each symbol in a 24-unit
 * box with the painter's current pen. The table is built once and returned by reference. Filled
 * parts take the pen's colour as the brush. The pencil restores the painter afterwards, but the
 * filled square and the dot grid leave the brush, and for the grid the pen, as they set them.
 */
#include "UI/Common/SymbolDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

void fillWithPenColour(QPainter& painter) { painter.setBrush(painter.pen().color()); }

// Rectangle and ellipse tools: the shape as an outline, or filled.
void drawSquare(QPainter& painter, qreal) { painter.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3.6, 3.6); }

// With the brush in the pen's colour, the outline and the inside are one colour.
void drawSquareFill(QPainter& painter, qreal)
{
    fillWithPenColour(painter);
    painter.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3.6, 3.6);
}

void drawCircle(QPainter& painter, qreal) { painter.drawEllipse(QPointF(12, 12), 8.8, 8.8); }

void drawLineDiagonal(QPainter& painter, qreal) { painter.drawLine(QPointF(4.5, 19.5), QPointF(19.5, 4.5)); }

void drawArrowUpRight(QPainter& painter, qreal)
{
    painter.drawLine(QPointF(5, 19), QPointF(18.6, 5.4));
    QPainterPath head;
    // The head is an open L of two 10.2-long arms meeting at the corner (18.8, 5.2), near the
    // shaft's end.
    head.moveTo(8.6, 5.2);
    head.lineTo(18.8, 5.2);
    head.lineTo(18.8, 15.4);
    painter.drawPath(head);
}

// Text: a capital A beside a small a.
void drawTextFormat(QPainter& painter, qreal)
{
    QPainterPath capital;
    capital.moveTo(1.8, 19);
    capital.lineTo(8.2, 4.6);
    capital.lineTo(14.6, 19);
    capital.moveTo(4.3, 13.6);
    capital.lineTo(12.1, 13.6);
    painter.drawPath(capital);
    QPainterPath small;
    // The small a is an ellipse whose right edge, at 18.2 + 3.3 = 21.5, meets the stem at 21.6.
    small.addEllipse(QPointF(18.2, 15.6), 3.3, 3.5);
    small.moveTo(21.6, 11.6);
    small.lineTo(21.6, 19);
    painter.drawPath(small);
}

// Pen: a pencil's sharpened end, pointing down, its lead filled.
void drawPencilTip(QPainter& painter, qreal)
{
    QPainterPath pencil;
    // The body is 7 to 17 wide down to y 10.5, then tapers to the point (12, 21.5); the line at
    // 10.5 marks where the sharpening starts.
    pencil.moveTo(7, 3);
    pencil.lineTo(17, 3);
    pencil.lineTo(17, 10.5);
    pencil.lineTo(12, 21.5);
    pencil.lineTo(7, 10.5);
    pencil.closeSubpath();
    painter.drawPath(pencil);
    painter.drawLine(QPointF(7, 10.5), QPointF(17, 10.5));
    QPainterPath lead;
    // The lead is a triangle sharing the pencil's point, 4.8 tall.
    lead.moveTo(9.8, 16.7);
    lead.lineTo(12, 21.5);
    lead.lineTo(14.2, 16.7);
    lead.closeSubpath();
    painter.save();
    fillWithPenColour(painter);
    painter.drawPath(lead);
    painter.restore();
}

// Crop: two corner brackets that overlap like a cropping frame.
void drawCrop(QPainter& painter, qreal)
{
    QPainterPath frame;
    // Two L shapes offset by 4 each way, one from (6.5, 2.5) and one from (2.5, 6.5), cross each
    // other like a cropping frame.
    frame.moveTo(6.5, 2.5);
    frame.lineTo(6.5, 17.5);
    frame.lineTo(21.5, 17.5);
    frame.moveTo(2.5, 6.5);
    frame.lineTo(17.5, 6.5);
    frame.lineTo(17.5, 21.5);
    painter.drawPath(frame);
}

void drawChevronDown(QPainter& painter, qreal)
{
    QPainterPath chevron;
    chevron.moveTo(4.5, 8.5);
    chevron.lineTo(12, 16);
    chevron.lineTo(19.5, 8.5);
    painter.drawPath(chevron);
}

// A see-through fill: a ring of dots around a centre dot.
void drawCircleGridCross(QPainter& painter, qreal)
{
    fillWithPenColour(painter);
    // The pen is cleared, so the dots are fills only.
    painter.setPen(Qt::NoPen);
    // The centre dot and four on the axes, 7.4 from the centre, have radius 2.3. Smaller diagonal
    // dots of radius 1.5 sit 6.6 out; at 45° that is 12 + 4.67 on each axis.
    const qreal radius = 2.3;
    for (const QPointF& centre :
         {QPointF(12, 12), QPointF(12, 4.6), QPointF(12, 19.4), QPointF(4.6, 12), QPointF(19.4, 12)})
        painter.drawEllipse(centre, radius, radius);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const double angle = std::numbers::pi / 4 + quadrant * std::numbers::pi / 2;
        painter.drawEllipse(QPointF(12 + 6.6 * std::cos(angle), 12 + 6.6 * std::sin(angle)), 1.5, 1.5);
    }
}

} // namespace

namespace EditorSymbolDrawings {

const QHash<QString, SymbolDrawing>& all()
{
    static const QHash<QString, SymbolDrawing> drawings{
        {QStringLiteral("square"), drawSquare},
        {QStringLiteral("square.fill"), drawSquareFill},
        {QStringLiteral("circle"), drawCircle},
        {QStringLiteral("line.diagonal"), drawLineDiagonal},
        {QStringLiteral("arrow.up.right"), drawArrowUpRight},
        {QStringLiteral("textformat"), drawTextFormat},
        {QStringLiteral("pencil.tip"), drawPencilTip},
        {QStringLiteral("crop"), drawCrop},
        {QStringLiteral("chevron.down"), drawChevronDown},
        {QStringLiteral("circle.grid.cross"), drawCircleGridCross},
    };
    return drawings;
}

} // namespace EditorSymbolDrawings
