/*
 * Maps annotations from image fractions to canvas points through CanvasLayout::canvasPoint and
 * tests pointer positions against them. hitRect gives a loose, grown box per tool for selection.
 * pointHits is the exact test for each tool's shape. resizeHandleTarget finds the handle under the
 * pointer, for the selected annotation only. Every tolerance and growth is in canvas points, so
 * none of them scales with zoom.
 */
#include "Editor/Geometry/AnnotationGeometry.h"

#include "Editor/Geometry/AnnotationBounds.h"
#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace AnnotationGeometry {

namespace {

// Lines, arrows and pen strokes are thin, so their boxes grow by more than those of rectangles,
// ellipses, crops and text.
constexpr double strokeHitGrowth = 10;
constexpr double areaHitGrowth = 4;
constexpr double handleSize = 20;

// The slack for strokes is the line width plus 2, never below 6: width 2 gives 6, and width 8
// gives 10.
double tolerance(const EditorAnnotation& annotation) { return std::max(annotation.lineWidth + 2, 6.0); }

// The text box is anchored at the mapped start point and takes the measured size.
QRectF textBox(const EditorAnnotation& annotation, const QRectF& imageRect, const QSizeF& textBoxSize)
{
    return RectGeometry::standardized(QRectF(CanvasLayout::canvasPoint(annotation.start, imageRect), textBoxSize));
}

// Scales the point into the ellipse's unit circle, where it hits when dx² + dy² ≤ 1. An ellipse
// with a zero or NaN radius hits nothing.
bool ellipseContains(const QRectF& span, const QPointF& point)
{
    const double rx = span.width() / 2;
    const double ry = span.height() / 2;
    if (!(rx > 0) || !(ry > 0))
        return false;
    const double dx = (point.x() - span.center().x()) / rx;
    const double dy = (point.y() - span.center().y()) / ry;
    return dx * dx + dy * dy <= 1;
}

bool strokeHits(const QPointF& point, const EditorAnnotation& annotation, const QRectF& imageRect)
{
    if (!annotation.points || annotation.points->isEmpty())
        return false;
    const double t = tolerance(annotation);
    const QList<QPointF>& points = *annotation.points;
    // A one-point stroke is a dot, hit within tolerance of that point.
    if (points.size() == 1)
        return QLineF(point, CanvasLayout::canvasPoint(points.first(), imageRect)).length() <= t;
    QPointF previous = CanvasLayout::canvasPoint(points.first(), imageRect);
    // Tests each consecutive segment and stops at the first one within tolerance.
    for (qsizetype index = 1; index < points.size(); ++index) {
        const QPointF next = CanvasLayout::canvasPoint(points[index], imageRect);
        if (distanceFromPointToSegment(point, previous, next) <= t)
            return true;
        previous = next;
    }
    return false;
}

} // namespace

QRectF interactionRect(EditorTool tool, const QRectF& imageRect, bool backgroundEnabled, double canvasPadding,
                       const std::optional<QSizeF>& imageSize)
{
    const AnnotationBounds bounds = AnnotationBounds::forTool(tool, backgroundEnabled, canvasPadding, imageSize);
    const QPointF topLeft = CanvasLayout::canvasPoint(QPointF(bounds.minX, bounds.minY), imageRect);
    const QPointF bottomRight = CanvasLayout::canvasPoint(QPointF(bounds.maxX, bounds.maxY), imageRect);
    // Example: bounds -0.11 … 1.11 on an imageRect 400 wide starting at x 0 give an interaction
    // rect from x -44 to 444.
    return QRectF(topLeft, bottomRight);
}

QRectF spanRect(const EditorAnnotation& annotation, const QRectF& imageRect)
{
    return RectGeometry::spanning(CanvasLayout::canvasPoint(annotation.start, imageRect),
                                  CanvasLayout::canvasPoint(annotation.end, imageRect));
}

QRectF hitRect(const EditorAnnotation& annotation, const QRectF& imageRect, const QSizeF& textBoxSize)
{
    switch (annotation.tool) {
    case EditorTool::line:
    case EditorTool::arrow:
        return RectGeometry::grownBy(spanRect(annotation, imageRect), strokeHitGrowth, strokeHitGrowth);
    case EditorTool::pen: {
        // With fewer than two points the pen falls back to its start and end span.
        if (!annotation.points || annotation.points->size() < 2)
            return RectGeometry::grownBy(spanRect(annotation, imageRect), strokeHitGrowth, strokeHitGrowth);
        const QPointF first = CanvasLayout::canvasPoint(annotation.points->first(), imageRect);
        double left = first.x(), right = first.x(), top = first.y(), bottom = first.y();
        for (const QPointF& normalized : *annotation.points) {
            const QPointF p = CanvasLayout::canvasPoint(normalized, imageRect);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        // A straight horizontal or vertical stroke would give a zero side, so each side is at
        // least 1 point and the box stays non-empty.
        const QRectF box(left, top, std::max(right - left, 1.0), std::max(bottom - top, 1.0));
        return RectGeometry::grownBy(box, strokeHitGrowth, strokeHitGrowth);
    }
    case EditorTool::text:
        return RectGeometry::grownBy(textBox(annotation, imageRect, textBoxSize), areaHitGrowth, areaHitGrowth);
    case EditorTool::rectangle:
    case EditorTool::ellipse:
    case EditorTool::crop:
        break;
    }
    // Rectangles, ellipses and crops use their span grown by the area growth of 4.
    return RectGeometry::grownBy(spanRect(annotation, imageRect), areaHitGrowth, areaHitGrowth);
}

bool pointHits(const QPointF& point, const EditorAnnotation& annotation, const QRectF& imageRect,
               const QSizeF& textBoxSize)
{
    switch (annotation.tool) {
    case EditorTool::rectangle:
    case EditorTool::crop:
        // Rectangles and crops hit anywhere inside, not only on their outline.
        return RectGeometry::contains(spanRect(annotation, imageRect), point);
    case EditorTool::ellipse:
        return ellipseContains(spanRect(annotation, imageRect), point);
    case EditorTool::line:
    case EditorTool::arrow:
        return distanceFromPointToSegment(point, CanvasLayout::canvasPoint(annotation.start, imageRect),
                                          CanvasLayout::canvasPoint(annotation.end, imageRect))
               <= tolerance(annotation);
    case EditorTool::pen:
        return strokeHits(point, annotation, imageRect);
    case EditorTool::text:
        // Text uses its grown box, so a click up to 4 points outside the measured text still
        // selects it.
        return RectGeometry::contains(hitRect(annotation, imageRect, textBoxSize), point);
    }
    return false;
}

double distanceFromPointToSegment(const QPointF& point, const QPointF& start, const QPointF& end)
{
    const QPointF d = end - start;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    // A zero-length segment, or one with NaN coordinates, reduces to the distance from the start
    // point.
    if (!(lengthSquared > 0))
        return QLineF(point, start).length();
    const QPointF offset = point - start;
    // u is the point's projection onto the segment as a fraction of its length, clamped so that
    // points past an end measure to that end. Example: start (0,0), end (10,0) and point (15,3)
    // give u = 1 and a distance to (10,0) of about 5.83.
    const double u = std::clamp((offset.x() * d.x() + offset.y() * d.y()) / lengthSquared, 0.0, 1.0);
    return QLineF(point, start + u * d).length();
}

QRectF handleSquare(const QPointF& centre)
{
    return QRectF(centre.x() - handleSize / 2, centre.y() - handleSize / 2, handleSize, handleSize);
}

std::optional<AnnotationResizeHandle> resizeHandleTarget(const QPointF& point, const EditorAnnotation& annotation,
                                                         const QRectF& imageRect,
                                                         const std::optional<QUuid>& selectedAnnotationID,
                                                         const QSizeF& textBoxSize)
{
    // Only the primary selected annotation has handles.
    if (!selectedAnnotationID || *selectedAnnotationID != annotation.id)
        return std::nullopt;
    auto hitsHandleAt = [&](const QPointF& centre) { return RectGeometry::contains(handleSquare(centre), point); };
    switch (annotation.tool) {
    case EditorTool::pen:
        // Pen strokes have no resize handles.
        return std::nullopt;
    case EditorTool::line:
    case EditorTool::arrow:
        if (hitsHandleAt(CanvasLayout::canvasPoint(annotation.start, imageRect)))
            return AnnotationResizeHandle::lineStart;
        if (hitsHandleAt(CanvasLayout::canvasPoint(annotation.end, imageRect)))
            return AnnotationResizeHandle::lineEnd;
        return std::nullopt;
    case EditorTool::text: {
        const QRectF box = textBox(annotation, imageRect, textBoxSize);
        // Corners are tried top-left, top-right, bottom-left, bottom-right; on a small box where
        // the 20-point squares overlap, the first match wins.
        if (hitsHandleAt(box.topLeft()))
            return AnnotationResizeHandle::textTopLeading;
        if (hitsHandleAt(box.topRight()))
            return AnnotationResizeHandle::textTopTrailing;
        if (hitsHandleAt(box.bottomLeft()))
            return AnnotationResizeHandle::textBottomLeading;
        if (hitsHandleAt(box.bottomRight()))
            return AnnotationResizeHandle::textBottomTrailing;
        return std::nullopt;
    }
    case EditorTool::rectangle:
    case EditorTool::ellipse:
    case EditorTool::crop:
        break;
    }
    // Rectangles, ellipses and crops have one handle, at the bottom-right of the grown hit box,
    // which lies 4 points beyond the span's corner.
    if (hitsHandleAt(hitRect(annotation, imageRect, textBoxSize).bottomRight()))
        return AnnotationResizeHandle::defaultHandle;
    return std::nullopt;
}

} // namespace AnnotationGeometry
