/*
 * Maps symbol names to drawing functions and paints each symbol scaled from a 24 by 24 design box
 * into any rectangle or pixmap. catalogue builds the name table once: first this file's drawings,
 * then the editor tables, whose entries replace any with the same name. paint looks up the name,
 * fits a square of the rectangle's shorter side, scales the box to it, and sets a round pen whose
 * width comes from the weight before calling the drawing. pixmap runs paint on a transparent image
 * sized for a device pixel ratio. A few drawings change the brush or pen for filled parts, and
 * paint's save and restore limit those changes to one symbol.
 */
#include "UI/Common/SymbolImage.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/EditorActionSymbolDrawings.h"
#include "UI/Common/SymbolDrawing.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace {

// Every symbol is designed in a 24 by 24 box; `stroke` is the line width in that box.
using Drawing = SymbolDrawing;

// Round caps and joins: the pen every drawing starts with.
QPen linePen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawGearshape(QPainter& painter, qreal stroke)
{
    const QPointF centre(12, 12);
    constexpr int teeth = 8;
    const qreal outer = 10.2, root = 7.9;
    // 360 / 8 × 0.2 = 9°, so the flat top of each tooth spans 18° of the tooth's 45° share of the
    // circle.
    const qreal toothHalfAngle = 360.0 / teeth * 0.2;
    QPainterPath gear;
    for (int i = 0; i < teeth; ++i) {
        const qreal angle = 360.0 / teeth * i;
        auto at = [&](qreal radius, qreal degrees) {
            return QPointF(centre.x() + radius * qCos(qDegreesToRadians(degrees)),
                           centre.y() + radius * qSin(qDegreesToRadians(degrees)));
        };
        // The tooth's foot sits 9 × 1.7 = 15.3° either side of its centre, so the flanks slope
        // outward from the top toward the root.
        const QPointF rootStart = at(root, angle - toothHalfAngle * 1.7);
        if (i == 0)
            gear.moveTo(rootStart);
        else
            gear.lineTo(rootStart);
        gear.lineTo(at(outer, angle - toothHalfAngle));
        gear.lineTo(at(outer, angle + toothHalfAngle));
        gear.lineTo(at(root, angle + toothHalfAngle * 1.7));
        const qreal nextStart = 360.0 / teeth * (i + 1) - toothHalfAngle * 1.7;
        // at() uses y-down sine, so rising angles run clockwise on screen, while arcTo measures
        // counter-clockwise; hence both angles are negated. The root arc between teeth sweeps 45 −
        // 2 × 15.3 = 14.4°.
        gear.arcTo(QRectF(centre.x() - root, centre.y() - root, 2 * root, 2 * root), -(angle + toothHalfAngle * 1.7),
                   -(nextStart - angle - toothHalfAngle * 1.7));
    }
    gear.closeSubpath();
    painter.drawPath(gear);
    // The hole at the centre is a separate circle of radius 3.3.
    painter.drawEllipse(centre, 3.3, 3.3);
    Q_UNUSED(stroke);
}

void drawSquareAndPencil(QPainter& painter, qreal stroke)
{
    // The square, open at its top-right corner where the pencil enters.
    QPainterPath square;
    // The path starts on the top edge at x 12.5 and ends on the right edge at y 11.5; it is never
    // closed, so the corner between stays open.
    square.moveTo(12.5, 4.5);
    square.lineTo(7, 4.5);
    square.quadTo(3.5, 4.5, 3.5, 8);
    square.lineTo(3.5, 17);
    square.quadTo(3.5, 20.5, 7, 20.5);
    square.lineTo(16, 20.5);
    square.quadTo(19.5, 20.5, 19.5, 17);
    square.lineTo(19.5, 11.5);
    painter.drawPath(square);

    // The pencil, along the diagonal, with its tip towards the square's centre.
    painter.save();
    // The pencil is built along its own x axis and then turned 45° counter-clockwise about (14.6,
    // 9.4). Its pointed end at x −7.6 lands near (9.2, 14.8).
    painter.translate(14.6, 9.4);
    painter.rotate(-45);
    QPainterPath pencil;
    const qreal half = 1.9;
    pencil.moveTo(-4.6, -half);
    pencil.lineTo(6.4, -half);
    pencil.quadTo(8.3, -half, 8.3, 0);
    pencil.quadTo(8.3, half, 6.4, half);
    pencil.lineTo(-4.6, half);
    pencil.lineTo(-7.6, 0);
    pencil.closeSubpath();
    painter.drawPath(pencil);
    // restore returns to the box's own coordinates after the turned pencil.
    painter.restore();
    Q_UNUSED(stroke);
}

void drawCameraViewfinder(QPainter& painter, qreal stroke)
{
    QPainterPath corners;
    const qreal arm = 4.2, lo = 2.5, hi = 21.5;
    auto bracket = [&](QPointF start, QPointF corner, QPointF end) {
        corners.moveTo(start);
        corners.lineTo(corner);
        corners.lineTo(end);
    };
    // Each bracket is an L with arms 4.2 long, running from a corner of the square between 2.5 and
    // 21.5.
    bracket({lo, lo + arm}, {lo, lo}, {lo + arm, lo});
    bracket({hi - arm, lo}, {hi, lo}, {hi, lo + arm});
    bracket({lo, hi - arm}, {lo, hi}, {lo + arm, hi});
    bracket({hi - arm, hi}, {hi, hi}, {hi, hi - arm});
    painter.drawPath(corners);

    QPainterPath body;
    body.addRoundedRect(QRectF(6.5, 8.6, 11, 8), 1.8, 1.8);
    QPainterPath bump;
    bump.addRoundedRect(QRectF(9.6, 7.0, 4.8, 2.6), 1.0, 1.0);
    // Uniting the body with the bump gives one outline, with no line where the two overlap.
    painter.drawPath(body.united(bump));
    painter.drawEllipse(QPointF(12, 12.7), 2.2, 2.2);
    Q_UNUSED(stroke);
}

void drawDocOnDoc(QPainter& painter, qreal stroke)
{
    // Two sheets: the one behind shows only where the front one leaves room, with a small gap.
    const QRectF front(9, 7.5, 11, 14);
    const QRectF back(4, 2.5, 11, 14);
    QPainterPath frontSheet;
    frontSheet.addRoundedRect(front, 2.6, 2.6);
    QPainterPath visibleArea;
    visibleArea.addRect(QRectF(0, 0, 24, 24));
    QPainterPath gap;
    // The front sheet is grown by 2.2 on each side; the back sheet is clipped to the box minus
    // this, so its outline stops 2.2 short of the front one.
    gap.addRoundedRect(front.adjusted(-2.2, -2.2, 2.2, 2.2), 4.4, 4.4);
    painter.save();
    painter.setClipPath(visibleArea.subtracted(gap));
    painter.drawRoundedRect(back, 2.6, 2.6);
    // restore removes the clip before the front sheet is drawn whole.
    painter.restore();
    painter.drawPath(frontSheet);
    Q_UNUSED(stroke);
}

void drawHighlighter(QPainter& painter, qreal stroke)
{
    // A marker held at an angle, its chisel tip down and to the left, over the line it draws.
    painter.save();
    painter.translate(13.4, 10.2);
    // The marker is drawn upright in its own coordinates and then turned 45° clockwise about
    // (13.4, 10.2).
    painter.rotate(45);
    QPainterPath body;
    body.moveTo(-3.4, 2.4);
    body.lineTo(-3.4, -7.2);
    body.quadTo(-3.4, -9.4, -1.2, -9.4);
    body.lineTo(1.2, -9.4);
    body.quadTo(3.4, -9.4, 3.4, -7.2);
    body.lineTo(3.4, 2.4);
    body.closeSubpath();
    painter.drawPath(body);
    QPainterPath tip;
    tip.moveTo(-3.4, 2.4);
    tip.lineTo(-1.7, 6.6);
    tip.lineTo(1.7, 6.6);
    tip.lineTo(3.4, 2.4);
    painter.drawPath(tip);
    // These two lines form the point below the tapered tip.
    painter.drawLine(QPointF(-1.7, 6.6), QPointF(-0.6, 8.8));
    painter.drawLine(QPointF(-0.6, 8.8), QPointF(1.7, 6.6));
    painter.restore();
    // Drawn after restore, so this line lies flat along the bottom of the box.
    painter.drawLine(QPointF(3, 21.2), QPointF(12.5, 21.2));
    Q_UNUSED(stroke);
}

void drawSquareAndArrowUp(QPainter& painter, qreal stroke)
{
    // An open tray with an arrow rising out of it.
    QPainterPath tray;
    // The path starts at x 8.6 and ends at 15.4 on the top edge, leaving a gap around the arrow's
    // shaft at x 12.
    tray.moveTo(8.6, 9.6);
    tray.lineTo(7.0, 9.6);
    tray.quadTo(4.6, 9.6, 4.6, 12.0);
    tray.lineTo(4.6, 18.8);
    tray.quadTo(4.6, 21.2, 7.0, 21.2);
    tray.lineTo(17.0, 21.2);
    tray.quadTo(19.4, 21.2, 19.4, 18.8);
    tray.lineTo(19.4, 12.0);
    tray.quadTo(19.4, 9.6, 17.0, 9.6);
    tray.lineTo(15.4, 9.6);
    painter.drawPath(tray);
    // The shaft runs from the arrow's point down to y 14.8, inside the tray.
    painter.drawLine(QPointF(12, 2.6), QPointF(12, 14.8));
    QPainterPath head;
    head.moveTo(8.4, 6.2);
    head.lineTo(12, 2.6);
    head.lineTo(15.6, 6.2);
    painter.drawPath(head);
    Q_UNUSED(stroke);
}

void drawFolder(QPainter& painter, qreal stroke)
{
    QPainterPath folder;
    // A single closed outline: the raised tab on the left, then the wider back of the folder.
    folder.moveTo(2.8, 7.0);
    folder.quadTo(2.8, 4.4, 5.4, 4.4);
    folder.lineTo(9.0, 4.4);
    folder.quadTo(10.0, 4.4, 10.7, 5.2);
    folder.lineTo(12.0, 6.8);
    folder.lineTo(18.6, 6.8);
    folder.quadTo(21.2, 6.8, 21.2, 9.4);
    folder.lineTo(21.2, 17.6);
    folder.quadTo(21.2, 20.2, 18.6, 20.2);
    folder.lineTo(5.4, 20.2);
    folder.quadTo(2.8, 20.2, 2.8, 17.6);
    folder.closeSubpath();
    painter.drawPath(folder);
    // The line across at y 10 is the front flap's upper edge.
    painter.drawLine(QPointF(2.8, 10.0), QPointF(21.2, 10.0));
    Q_UNUSED(stroke);
}

void drawTrash(QPainter& painter, qreal stroke)
{
    painter.drawLine(QPointF(3.6, 6.2), QPointF(20.4, 6.2));
    QPainterPath handle;
    handle.moveTo(8.8, 6.2);
    handle.lineTo(8.8, 4.6);
    handle.quadTo(8.8, 2.8, 10.6, 2.8);
    handle.lineTo(13.4, 2.8);
    handle.quadTo(15.2, 2.8, 15.2, 4.6);
    handle.lineTo(15.2, 6.2);
    painter.drawPath(handle);
    QPainterPath can;
    // The sides taper from 5.6–18.4 at the lid to 6.7–17.3 near the bottom.
    can.moveTo(5.6, 6.2);
    can.lineTo(6.7, 19.2);
    can.quadTo(6.9, 21.2, 8.9, 21.2);
    can.lineTo(15.1, 21.2);
    can.quadTo(17.1, 21.2, 17.3, 19.2);
    can.lineTo(18.4, 6.2);
    painter.drawPath(can);
    // The two inner lines lean slightly inward, following the sides.
    painter.drawLine(QPointF(10.0, 10.0), QPointF(10.3, 17.4));
    painter.drawLine(QPointF(14.0, 10.0), QPointF(13.7, 17.4));
    Q_UNUSED(stroke);
}

void drawPhoto(QPainter& painter, qreal stroke)
{
    const QRectF frame(2.5, 4.5, 19, 15);
    QPainterPath outline;
    outline.addRoundedRect(frame, 3, 3);
    painter.drawPath(outline);
    // Hills and the sun, inside the frame.
    painter.save();
    // Clipping to the outline makes the hills end exactly on the frame.
    painter.setClipPath(outline);
    QPainterPath hills;
    hills.moveTo(2.5, 18.2);
    hills.lineTo(8.4, 12.1);
    hills.lineTo(12.6, 16.3);
    hills.lineTo(15.4, 13.5);
    hills.lineTo(21.5, 19.4);
    painter.drawPath(hills);
    painter.restore();
    // The sun is drawn after restore, outside the clip.
    painter.drawEllipse(QPointF(16.3, 9.3), 1.7, 1.7);
    Q_UNUSED(stroke);
}

void drawLockShield(QPainter& painter, qreal stroke)
{
    QPainterPath shield;
    shield.moveTo(12, 2.4);
    // Cubic curves give the shield's rounded shoulders and its pointed bottom at (12, 21.6).
    shield.cubicTo(14.6, 3.9, 17.2, 4.7, 19.6, 4.9);
    shield.lineTo(19.6, 11.2);
    shield.cubicTo(19.6, 16.2, 16.4, 19.6, 12, 21.6);
    shield.cubicTo(7.6, 19.6, 4.4, 16.2, 4.4, 11.2);
    shield.lineTo(4.4, 4.9);
    shield.cubicTo(6.8, 4.7, 9.4, 3.9, 12, 2.4);
    shield.closeSubpath();
    painter.drawPath(shield);

    QPainterPath shackle;
    shackle.moveTo(9.9, 11.4);
    shackle.lineTo(9.9, 9.7);
    // The shackle's loop is one cubic between the two upright legs.
    shackle.cubicTo(9.9, 7.1, 14.1, 7.1, 14.1, 9.7);
    shackle.lineTo(14.1, 11.4);
    painter.drawPath(shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(8.6, 11.4, 6.8, 5.4), 1.2, 1.2);
    painter.drawPath(body);
    Q_UNUSED(stroke);
}

void drawArrowUpRightSquare(QPainter& painter, qreal stroke)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
    painter.drawPath(square);
    QPainterPath arrow;
    // One path with two subpaths: the diagonal shaft, then the corner-shaped head at its upper
    // end.
    arrow.moveTo(8.9, 15.1);
    arrow.lineTo(15.1, 8.9);
    arrow.moveTo(10.4, 8.9);
    arrow.lineTo(15.1, 8.9);
    arrow.lineTo(15.1, 13.6);
    painter.drawPath(arrow);
    Q_UNUSED(stroke);
}

void drawCheckmark(QPainter& painter, qreal stroke)
{
    QPainterPath check;
    // An open path: two strokes meeting at (9.6, 17.8).
    check.moveTo(4.6, 12.8);
    check.lineTo(9.6, 17.8);
    check.lineTo(19.4, 6.2);
    painter.drawPath(check);
    Q_UNUSED(stroke);
}

void drawXmark(QPainter& painter, qreal stroke)
{
    // Two crossing lines, each inset 5.5 from the box's corners.
    painter.drawLine(QPointF(5.5, 5.5), QPointF(18.5, 18.5));
    painter.drawLine(QPointF(18.5, 5.5), QPointF(5.5, 18.5));
    Q_UNUSED(stroke);
}

void drawPencil(QPainter& painter, qreal stroke)
{
    // A pencil along the diagonal, its tip at the bottom left.
    painter.save();
    // The same turn as the pencil in drawSquareAndPencil, but a wider body (half-height 2.5) and a
    // longer point.
    painter.translate(12.6, 11.4);
    painter.rotate(-45);
    QPainterPath pencil;
    const qreal half = 2.5;
    pencil.moveTo(-6.2, -half);
    pencil.lineTo(7.0, -half);
    pencil.quadTo(9.4, -half, 9.4, 0);
    pencil.quadTo(9.4, half, 7.0, half);
    pencil.lineTo(-6.2, half);
    pencil.lineTo(-10.2, 0);
    pencil.closeSubpath();
    painter.drawPath(pencil);
    // The line at x 4.6 separates the rounded end from the rest of the body.
    painter.drawLine(QPointF(4.6, -half), QPointF(4.6, half));
    painter.restore();
    Q_UNUSED(stroke);
}

void drawRecordCircle(QPainter& painter, qreal stroke)
{
    painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    // The brush takes the pen's colour and the pen is removed, so the inner dot is filled without
    // an outline; paint's restore clears both afterwards.
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(12, 12), 4.6, 4.6);
    Q_UNUSED(stroke);
}

void drawDesktopComputer(QPainter& painter, qreal stroke)
{
    // The screen with its chin, the neck and the foot.
    painter.drawPath(ContinuousRoundedRect::path(QRectF(2.8, 3.8, 18.4, 13.2), 2.4));
    // The line at y 13.8 sets off the screen's chin.
    painter.drawLine(QPointF(3.2, 13.8), QPointF(20.8, 13.8));
    QPainterPath neck;
    neck.moveTo(10.2, 17.2);
    neck.lineTo(9.6, 20.2);
    neck.moveTo(13.8, 17.2);
    neck.lineTo(14.4, 20.2);
    painter.drawPath(neck);
    painter.drawLine(QPointF(7.6, 20.4), QPointF(16.4, 20.4));
    Q_UNUSED(stroke);
}

// A filled disc with a line drawing cut out of it, so the background shows through the drawing.
void drawDiscWithCutOut(QPainter& painter, const QPainterPath& cut, qreal cutWidth)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10.2, 10.2);
    // The stroker turns the line drawing into an area cutWidth wide with round ends, and that area
    // is subtracted from the disc.
    QPainterPathStroker stroker;
    stroker.setWidth(cutWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QColor color = painter.pen().color();
    // The pen's colour is read before the pen is removed, and then becomes the fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(disc.subtracted(stroker.createStroke(cut)));
}

void drawCheckmarkCircleFill(QPainter& painter, qreal stroke)
{
    QPainterPath check;
    check.moveTo(7.4, 12.4);
    check.lineTo(10.6, 15.5);
    check.lineTo(16.6, 8.9);
    // The cut is 0.4 wider than the weight's stroke; for regular weight, 1.6 + 0.4 = 2.0.
    drawDiscWithCutOut(painter, check, stroke + 0.4);
}

void drawXmarkCircleFill(QPainter& painter, qreal stroke)
{
    QPainterPath cross;
    cross.moveTo(8.6, 8.6);
    cross.lineTo(15.4, 15.4);
    cross.moveTo(15.4, 8.6);
    cross.lineTo(8.6, 15.4);
    drawDiscWithCutOut(painter, cross, stroke + 0.4);
}

// A four-pointed star with concave sides.
QPainterPath sparkle(QPointF centre, qreal radius)
{
    // The control points sit pinch = 0.14 × radius from the centre, which pulls each side inward.
    // For a radius of 7.6, pinch is about 1.06.
    const qreal pinch = radius * 0.14;
    QPainterPath star;
    star.moveTo(centre.x(), centre.y() - radius);
    star.quadTo(centre.x() + pinch, centre.y() - pinch, centre.x() + radius, centre.y());
    star.quadTo(centre.x() + pinch, centre.y() + pinch, centre.x(), centre.y() + radius);
    star.quadTo(centre.x() - pinch, centre.y() + pinch, centre.x() - radius, centre.y());
    star.quadTo(centre.x() - pinch, centre.y() - pinch, centre.x(), centre.y() - radius);
    star.closeSubpath();
    return star;
}

void drawSparkles(QPainter& painter, qreal stroke)
{
    painter.setBrush(painter.pen().color());
    // A thin pen over the fill softens the four points; for regular weight its width is 1.6 × 0.5
    // = 0.8.
    painter.setPen(QPen(painter.pen().color(), stroke * 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(sparkle(QPointF(9.6, 13.6), 7.6));
    painter.drawPath(sparkle(QPointF(18.2, 5.6), 3.6));
    painter.drawPath(sparkle(QPointF(18.4, 17.6), 2.6));
}

QHash<QString, Drawing> shellSymbols()
{
    return {
        {QStringLiteral("gearshape"), drawGearshape},
        {QStringLiteral("square.and.pencil"), drawSquareAndPencil},
        {QStringLiteral("camera.viewfinder"), drawCameraViewfinder},
        {QStringLiteral("doc.on.doc"), drawDocOnDoc},
        {QStringLiteral("highlighter"), drawHighlighter},
        {QStringLiteral("square.and.arrow.up"), drawSquareAndArrowUp},
        {QStringLiteral("folder"), drawFolder},
        {QStringLiteral("trash"), drawTrash},
        {QStringLiteral("photo"), drawPhoto},
        {QStringLiteral("lock.shield"), drawLockShield},
        {QStringLiteral("arrow.up.right.square"), drawArrowUpRightSquare},
        {QStringLiteral("checkmark"), drawCheckmark},
        {QStringLiteral("xmark"), drawXmark},
        {QStringLiteral("pencil"), drawPencil},
        {QStringLiteral("record.circle"), drawRecordCircle},
        {QStringLiteral("desktopcomputer"), drawDesktopComputer},
        {QStringLiteral("checkmark.circle.fill"), drawCheckmarkCircleFill},
        {QStringLiteral("xmark.circle.fill"), drawXmarkCircleFill},
        {QStringLiteral("sparkles"), drawSparkles},
    };
}

const QHash<QString, Drawing>& catalogue()
{
    // Built on first use; entries inserted later replace earlier ones with the same name.
    static const QHash<QString, Drawing> symbols = [] {
        QHash<QString, Drawing> all = shellSymbols();
        all.insert(EditorSymbolDrawings::all());
        all.insert(EditorActionSymbolDrawings::all());
        return all;
    }();
    return symbols;
}

qreal strokeWidth(SymbolImage::Weight weight)
{
    // The line width in the 24 box for each weight. The return after the switch gives 1.6 for a
    // value outside the enum.
    switch (weight) {
    case SymbolImage::Weight::regular:
        return 1.6;
    case SymbolImage::Weight::medium:
        return 1.85;
    case SymbolImage::Weight::semibold:
        return 2.1;
    case SymbolImage::Weight::bold:
        return 2.4;
    }
    return 1.6;
}

} // namespace

namespace SymbolImage {

bool has(const QString& name) { return catalogue().contains(name); }

QStringList names()
{
    // Sorted, so the order does not depend on the hash.
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, Weight weight)
{
    const auto symbol = catalogue().constFind(name);
    // An unknown name draws nothing.
    if (symbol == catalogue().cend())
        return;
    const qreal side = std::min(rect.width(), rect.height());
    // An empty rectangle draws nothing.
    if (side <= 0)
        return;
    const qreal stroke = strokeWidth(weight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: a 40×30 rectangle at the origin gives side 30, a translation to (5, 0) and a scale
    // of 1.25. The box fills a centred 30×30 square, and a 1.6 stroke becomes 2.0 pixels.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    painter.setPen(linePen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    (*symbol)(painter, stroke);
    // restore undoes the transform and any pen, brush or clip the drawing set.
    painter.restore();
}

QPixmap pixmap(const QString& name, qreal pointSize, const QColor& color, Weight weight, qreal scale)
{
    // Example: 17 points at scale 1.5 gives ceil(25.5) = 26 device pixels per side.
    const int pixels = qCeil(pointSize * scale);
    QPixmap image(pixels, pixels);
    image.setDevicePixelRatio(scale);
    // Filled transparent first, so everything around the symbol shows through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, name, QRectF(0, 0, pointSize, pointSize), color, weight);
    return image;
}

} // namespace SymbolImage
