/*
 * Draws one annotation at a time with QPainter. draw maps the annotation's normalised start and
 * end into the target's image rectangle, saves the painter and turns on antialiasing. It then
 * dispatches on the tool to shape, line, arrow, pen, text or crop drawing, and restores the
 * painter. Rectangles and ellipses are filled and then stroked as one path, lines and arrows are
 * single stroked paths, and text goes to AnnotationTextBox. The target decides the corner style,
 * whether a pen stroke without points shows a dot, and whether crops show at all.
 */
#include "Editor/Rendering/AnnotationPainter.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Rendering/AnnotationTextBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <numbers>

namespace AnnotationPainter {

namespace {

// Qt measures the miter limit from the join to the tip in pen widths: half of the usual ratio of 10.
constexpr double miterLimit = 5;
// The crop frame's width and dash lengths are in points; drawCrop divides them by the width
// because Qt counts dashes in pen widths.
constexpr double cropLineWidth = 1.5;
constexpr double cropDashOn = 6;
constexpr double cropDashOff = 4;
constexpr double cropDashPhase = 1;

// Every annotation pen is made here, so all strokes share the one miter limit.
QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(color, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(miterLimit);
    return pen;
}

void strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    // A zero-width pen would draw a hairline.
    if (pen.widthF() > 0)
        painter.strokePath(path, pen);
}

// The outline shared by the rectangle tool and the crop frame. Continuous corners come from
// ContinuousRoundedRect, and circular ones from Qt's rounded rectangle with equal x and y radii.
QPainterPath roundedRectangle(const QRectF& box, const AnnotationPaintTarget& target)
{
    const double radius = target.rectangleCornerRadius;
    if (target.rectangleCorners == AnnotationPaintTarget::Corners::continuous)
        return ContinuousRoundedRect::path(box, radius);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// The fill comes before the stroke, so the stroke lies on top of the fill's edge.
void drawShape(QPainter& painter, const QPainterPath& shape, const EditorAnnotation& annotation)
{
    if (annotation.fillEnabled) {
        QColor fill = annotation.color;
        // The fill's alpha is the colour's own alpha times fillOpacity: an opaque colour with
        // fillOpacity 0.22 fills at alpha 0.22.
        fill.setAlphaF(float(fill.alphaF() * annotation.fillOpacity));
        painter.fillPath(shape, fill);
    }
    // The shape is stroked even when filled; a zero lineWidth leaves only the fill, since
    // strokePath skips zero-width pens.
    strokePath(painter, shape, strokePen(annotation.color, annotation.lineWidth, Qt::FlatCap, Qt::MiterJoin));
}

void drawPen(QPainter& painter, const EditorAnnotation& annotation, const AnnotationPaintTarget& target)
{
    // An annotation with no points list is treated like one with an empty list.
    const QList<QPointF> points = annotation.points.value_or(QList<QPointF>());
    // Without points, the canvas shows a dot at start and the rendered image shows nothing.
    if (points.isEmpty() && !target.dotForPenWithoutPoints)
        return;
    // One point, or none with dots enabled, becomes a filled dot at least 2 points across:
    // lineWidth 1 gives a 2-point dot, lineWidth 6 a 6-point one.
    if (points.size() < 2) {
        const QPointF centre =
            CanvasLayout::canvasPoint(points.isEmpty() ? annotation.start : points.first(), target.imageRect);
        const double diameter = std::max(annotation.lineWidth, 2.0);
        QPainterPath dot;
        dot.addEllipse(centre, diameter / 2, diameter / 2);
        painter.fillPath(dot, annotation.color);
        return;
    }
    // Two or more points become one polyline, stroked with round caps and joins so the corners of
    // a freehand stroke stay smooth.
    QPainterPath path(CanvasLayout::canvasPoint(points.first(), target.imageRect));
    for (qsizetype index = 1; index < points.size(); ++index)
        path.lineTo(CanvasLayout::canvasPoint(points[index], target.imageRect));
    strokePath(painter, path, strokePen(annotation.color, annotation.lineWidth, Qt::RoundCap, Qt::RoundJoin));
}

void drawCrop(QPainter& painter, const QRectF& box, const AnnotationPaintTarget& target)
{
    // Only targets with a frame colour, that is the canvas, show crop rectangles.
    if (!target.cropFrameColor)
        return;
    const QPainterPath frame = roundedRectangle(box, target);
    // A faint black tint (alpha 26 of 255) inside the frame marks the area that will be kept.
    painter.fillPath(frame, QColor(0, 0, 0, 26));
    QPen pen = strokePen(*target.cropFrameColor, cropLineWidth, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dashes in pen widths.
    pen.setDashPattern({cropDashOn / cropLineWidth, cropDashOff / cropLineWidth});
    // In pen widths, 6 on and 4 off at width 1.5 become 4 and about 2.67, and the 1-point phase
    // becomes about 0.67.
    pen.setDashOffset(cropDashPhase / cropLineWidth);
    painter.strokePath(frame, pen);
}

} // namespace

// The head grows with the stroke at 3.2 times its width, but never drops below 10 points: width 2
// gives 10, width 5 gives 16.
double arrowHeadLength(double lineWidth) { return std::max(3.2 * lineWidth, 10.0); }

QList<QLineF> arrowHead(const QPointF& tail, const QPointF& tip, double lineWidth)
{
    // theta is the shaft's direction from tail to tip. Adding pi points a stroke back along the
    // shaft, and adding or subtracting pi/7 spreads the two strokes to either side.
    const double theta = std::atan2(tip.y() - tail.y(), tip.x() - tail.x());
    const double length = arrowHeadLength(lineWidth);
    const double spread = std::numbers::pi / 7;
    QList<QLineF> strokes;
    for (const double angle : {theta + std::numbers::pi - spread, theta + std::numbers::pi + spread})
        strokes.append(QLineF(tip, tip + length * QPointF(std::cos(angle), std::sin(angle))));
    return strokes;
}

void draw(QPainter& painter, const EditorAnnotation& annotation, const AnnotationPaintTarget& target)
{
    // Both corners are mapped first. The rectangle, ellipse and crop cases share the box built
    // from them, while line and arrow use the mapped points directly.
    const QPointF start = CanvasLayout::canvasPoint(annotation.start, target.imageRect);
    const QPointF end = CanvasLayout::canvasPoint(annotation.end, target.imageRect);
    const QRectF box = RectGeometry::spanning(start, end);

    // save and restore keep the antialiasing hint, and any state the helpers set, out of the
    // caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (annotation.tool) {
    case EditorTool::rectangle:
        drawShape(painter, roundedRectangle(box, target), annotation);
        break;
    case EditorTool::ellipse: {
        QPainterPath ellipse;
        ellipse.addEllipse(box);
        drawShape(painter, ellipse, annotation);
        break;
    }
    case EditorTool::line: {
        QPainterPath line(start);
        line.lineTo(end);
        // Round caps give the line rounded ends; a two-point path has no joins, so the miter join
        // never applies.
        strokePath(painter, line, strokePen(annotation.color, annotation.lineWidth, Qt::RoundCap, Qt::MiterJoin));
        break;
    }
    case EditorTool::arrow: {
        // The shaft and both head strokes are built as one path, each head stroke starting with
        // moveTo as its own subpath. They are stroked in a single call with the shaft's pen.
        QPainterPath arrow(start);
        arrow.lineTo(end);
        for (const QLineF& stroke : arrowHead(start, end, annotation.lineWidth)) {
            arrow.moveTo(stroke.p1());
            arrow.lineTo(stroke.p2());
        }
        strokePath(painter, arrow, strokePen(annotation.color, annotation.lineWidth, Qt::RoundCap, Qt::RoundJoin));
        break;
    }
    case EditorTool::pen:
        drawPen(painter, annotation, target);
        break;
    case EditorTool::text:
        AnnotationTextBox(annotation, target).draw(painter, annotation.color);
        break;
    case EditorTool::crop:
        drawCrop(painter, box, target);
        break;
    }
    painter.restore();
}

} // namespace AnnotationPainter
