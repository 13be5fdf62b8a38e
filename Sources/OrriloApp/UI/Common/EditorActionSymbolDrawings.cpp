/*
 * Maps the editor's action symbol names to routines that draw each symbol in a 24-unit box with
 * the painter's current pen. The table is built once and returned by reference. Several symbols
 * come in pairs drawn by one routine with a flag: undo and redo, the two zooms, share and
 * download, and the three alignments. Only bold reads the stroke argument, to thicken its pen. The
 * photo stack's filled sun sets its brush and pen inside save and restore, so the caller's state
 * returns afterwards.
 */
#include "UI/Common/EditorActionSymbolDrawings.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Only the brush changes; a fill without an outline must also clear the pen.
void fillWithPenColour(QPainter& painter) { painter.setBrush(painter.pen().color()); }

// Undo and redo: a U-turn arrow pointing back (or forward).
void drawUTurn(QPainter& painter, bool backward)
{
    painter.save();
    // Redo mirrors undo across x = 12: translating by 24, then scaling by −1, maps x to 24 − x, so
    // the arrowhead's tip at 4.8 lands at 19.2.
    if (!backward) {
        painter.translate(24, 0);
        painter.scale(-1, 1);
    }
    QPainterPath turn;
    turn.moveTo(5, 9);
    turn.lineTo(14.5, 9);
    // Two cubics make the rounded turn from (14.5, 9) out to (20, 14) and back to (14.5, 19).
    turn.cubicTo(18.5, 9, 20, 11.8, 20, 14);
    turn.cubicTo(20, 16.2, 18.5, 19, 14.5, 19);
    turn.lineTo(9, 19);
    painter.drawPath(turn);
    QPainterPath head;
    head.moveTo(9, 4.8);
    head.lineTo(4.8, 9);
    head.lineTo(9, 13.2);
    painter.drawPath(head);
    // Restoring removes the mirror, so later drawing is not flipped.
    painter.restore();
}

void drawUndo(QPainter& painter, qreal) { drawUTurn(painter, true); }
void drawRedo(QPainter& painter, qreal) { drawUTurn(painter, false); }

// Zoom: a magnifying glass with a minus or a plus in its lens.
void drawMagnifier(QPainter& painter, bool plus)
{
    // The lens is centred at 10.2 with radius 6.6. The handle starts at (15, 15), 6.79 from the
    // centre, so it begins just outside the rim.
    painter.drawEllipse(QPointF(10.2, 10.2), 6.6, 6.6);
    painter.drawLine(QPointF(15, 15), QPointF(20.4, 20.4));
    // The minus bar reaches 3 to either side of the lens centre; the plus adds the same bar
    // upright.
    painter.drawLine(QPointF(7.2, 10.2), QPointF(13.2, 10.2));
    if (plus)
        painter.drawLine(QPointF(10.2, 7.2), QPointF(10.2, 13.2));
}

void drawZoomOut(QPainter& painter, qreal) { drawMagnifier(painter, false); }
void drawZoomIn(QPainter& painter, qreal) { drawMagnifier(painter, true); }

// Background: a picture laid on a stack of two more.
void drawPhotoStack(QPainter& painter, qreal)
{
    // The front picture is the rounded rectangle. The lines along the top and down the right stand
    // for the pictures behind it.
    painter.drawRoundedRect(QRectF(3.5, 8, 15, 12.5), 2.2, 2.2);
    painter.drawLine(QPointF(6.5, 5.2), QPointF(19.2, 5.2));
    painter.drawLine(QPointF(19.2, 5.2), QPointF(21, 5.2));
    painter.drawLine(QPointF(21.2, 7.5), QPointF(21.2, 17.5));
    QPainterPath hills;
    hills.moveTo(5.5, 18.5);
    hills.lineTo(9.8, 13.6);
    hills.lineTo(12.8, 16.6);
    hills.lineTo(14.6, 15);
    hills.lineTo(17.6, 18.5);
    painter.drawPath(hills);
    painter.save();
    fillWithPenColour(painter);
    // The sun dot is filled with no outline.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(14.4, 11.4), 1.3, 1.3);
    painter.restore();
}

// Share and download: a tray with an arrow leaving it upwards or coming down into it.
void drawTrayArrow(QPainter& painter, bool up)
{
    QPainterPath tray;
    // The tray's top is open between x 8 and 16, leaving a gap for the arrow's shaft at x 12.
    tray.moveTo(8, 10);
    tray.lineTo(5.5, 10);
    tray.lineTo(5.5, 21);
    tray.lineTo(18.5, 21);
    tray.lineTo(18.5, 10);
    tray.lineTo(16, 10);
    painter.drawPath(tray);
    // Both arrows use the same shaft between y 3 and 15; only the head moves, to 3 for up or to 15
    // for down.
    if (up) {
        painter.drawLine(QPointF(12, 15), QPointF(12, 3));
        QPainterPath head;
        head.moveTo(8.4, 6.6);
        head.lineTo(12, 3);
        head.lineTo(15.6, 6.6);
        painter.drawPath(head);
    } else {
        painter.drawLine(QPointF(12, 3), QPointF(12, 15));
        QPainterPath head;
        head.moveTo(8.4, 11.4);
        head.lineTo(12, 15);
        head.lineTo(15.6, 11.4);
        painter.drawPath(head);
    }
}

void drawShare(QPainter& painter, qreal) { drawTrayArrow(painter, true); }
void drawDownload(QPainter& painter, qreal) { drawTrayArrow(painter, false); }

// Bold: a heavy capital B drawn as a filled outline.
void drawBold(QPainter& painter, qreal stroke)
{
    QPainterPath letter;
    letter.moveTo(6.5, 4);
    letter.lineTo(13, 4);
    letter.cubicTo(16.4, 4, 18, 5.8, 18, 8.1);
    letter.cubicTo(18, 10, 16.9, 11.1, 15.6, 11.6);
    letter.cubicTo(17.6, 12.1, 19, 13.6, 19, 15.8);
    letter.cubicTo(19, 18.6, 17, 20, 13.6, 20);
    letter.lineTo(6.5, 20);
    letter.closeSubpath();
    painter.save();
    // The outline is stroked with a pen 1.3 times the given stroke, with round joins; a stroke of
    // 1.5 gives 1.95.
    painter.setPen(QPen(painter.pen().color(), stroke * 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(letter);
    // The bar at y 11.8 divides the upper bowl from the lower.
    painter.drawLine(QPointF(7.2, 11.8), QPointF(14.4, 11.8));
    painter.restore();
}

// Italic: a slanted capital I with its serifs.
void drawItalic(QPainter& painter, qreal)
{
    painter.drawLine(QPointF(10.5, 4), QPointF(18, 4));
    painter.drawLine(QPointF(6, 20), QPointF(13.5, 20));
    // The stem joins the serifs' middles, 14.25 at the top and 9.75 at the bottom, which gives the
    // slant.
    painter.drawLine(QPointF(14.2, 4), QPointF(9.8, 20));
}

// Alignment: four lines of text aligned left, centred or right.
void drawAlignment(QPainter& painter, Qt::Alignment alignment)
{
    const qreal lengths[] = {16, 11, 16, 9};
    for (int i = 0; i < 4; ++i) {
        // Lines sit 4.3 apart from 5.5, at y 5.5, 9.8, 14.1 and 18.4.
        const qreal y = 5.5 + i * 4.3;
        qreal left = 4;
        // Centred lines start at 12 − length/2, so the 11-long line runs from 6.5 to 17.5;
        // right-aligned lines end at 20.
        if (alignment == Qt::AlignHCenter)
            left = 12 - lengths[i] / 2;
        else if (alignment == Qt::AlignRight)
            left = 20 - lengths[i];
        painter.drawLine(QPointF(left, y), QPointF(left + lengths[i], y));
    }
}

void drawAlignLeft(QPainter& painter, qreal) { drawAlignment(painter, Qt::AlignLeft); }
void drawAlignCenter(QPainter& painter, qreal) { drawAlignment(painter, Qt::AlignHCenter); }
void drawAlignRight(QPainter& painter, qreal) { drawAlignment(painter, Qt::AlignRight); }

} // namespace

namespace EditorActionSymbolDrawings {

// The table is built on the first call, and each call returns that same table.
const QHash<QString, std::function<void(QPainter& painter, qreal stroke)>>& all()
{
    static const QHash<QString, std::function<void(QPainter & painter, qreal stroke)>> drawings{
        {QStringLiteral("arrow.uturn.backward"), drawUndo},
        {QStringLiteral("arrow.uturn.forward"), drawRedo},
        {QStringLiteral("minus.magnifyingglass"), drawZoomOut},
        {QStringLiteral("plus.magnifyingglass"), drawZoomIn},
        {QStringLiteral("photo.stack"), drawPhotoStack},
        {QStringLiteral("square.and.arrow.up"), drawShare},
        {QStringLiteral("square.and.arrow.down"), drawDownload},
        {QStringLiteral("bold"), drawBold},
        {QStringLiteral("italic"), drawItalic},
        {QStringLiteral("text.alignleft"), drawAlignLeft},
        {QStringLiteral("text.aligncenter"), drawAlignCenter},
        {QStringLiteral("text.alignright"), drawAlignRight},
    };
    return drawings;
}

} // namespace EditorActionSymbolDrawings
