#include "Editor/Rendering/AnnotationPainter.h"

#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Text/TextAnnotationLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <functional>
#include <numbers>

namespace AnnotationPainter {

namespace {

constexpr double rectangleCornerRadius = 6;
// Qt measures the miter limit from the join to the tip in pen widths: half of the usual ratio of 10.
constexpr double miterLimit = 5;

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(color, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(miterLimit);
    return pen;
}

void strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    // A zero-width pen would draw a hairline.
    if (!(pen.widthF() > 0))
        return;
    painter.strokePath(path, pen);
}

void drawShape(QPainter& painter, const QPainterPath& path, const EditorAnnotation& annotation)
{
    if (annotation.fillEnabled) {
        QColor fill = annotation.color;
        fill.setAlphaF(float(fill.alphaF() * annotation.fillOpacity));
        painter.fillPath(path, fill);
    }
    strokePath(painter, path, strokePen(annotation.color, annotation.lineWidth, Qt::FlatCap, Qt::MiterJoin));
}

void drawArrow(QPainter& painter, const QPointF& start, const QPointF& end, const EditorAnnotation& annotation)
{
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x()) + std::numbers::pi;
    const double length = std::max(3.2 * annotation.lineWidth, 10.0);
    const double spread = std::numbers::pi / 7;
    QPainterPath path(start);
    path.lineTo(end);
    for (const double angle : {theta - spread, theta + spread}) {
        path.moveTo(end);
        path.lineTo(end + length * QPointF(std::cos(angle), std::sin(angle)));
    }
    strokePath(painter, path, strokePen(annotation.color, annotation.lineWidth, Qt::RoundCap, Qt::RoundJoin));
}

void drawStroke(QPainter& painter, const QList<QPointF>& points, const EditorAnnotation& annotation,
                const std::function<QPointF(const QPointF&)>& place)
{
    if (points.isEmpty())
        return;
    if (points.size() == 1) {
        const double diameter = std::max(annotation.lineWidth, 2.0);
        QPainterPath dot;
        dot.addEllipse(place(points.first()), diameter / 2, diameter / 2);
        painter.fillPath(dot, annotation.color);
        return;
    }
    QPainterPath path(place(points.first()));
    for (qsizetype index = 1; index < points.size(); ++index)
        path.lineTo(place(points[index]));
    strokePath(painter, path, strokePen(annotation.color, annotation.lineWidth, Qt::RoundCap, Qt::RoundJoin));
}

void drawText(QPainter& painter, const QPointF& topLeft, const EditorAnnotation& annotation, double imageWidth,
              const EditorTextStyle& draftStyle)
{
    // In the style's own points: the canvas draws the same layout, scaled.
    const TextAnnotationLayout layout(annotation, annotation.textStyle.value_or(draftStyle), imageWidth);
    layout.draw(painter, topLeft, annotation.color);
}

} // namespace

void draw(QPainter& painter, const EditorAnnotation& annotation, const QSizeF& imageSize, const QPointF& offset,
          const EditorTextStyle& draftStyle)
{
    const auto place = [&](const QPointF& p) {
        return QPointF(p.x() * imageSize.width() + offset.x(), p.y() * imageSize.height() + offset.y());
    };
    const QPointF start = place(annotation.start);
    const QPointF end = place(annotation.end);
    const QRectF box = RectGeometry::spanning(start, end);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (annotation.tool) {
    case EditorTool::rectangle: {
        QPainterPath path;
        path.addRoundedRect(box, rectangleCornerRadius, rectangleCornerRadius);
        drawShape(painter, path, annotation);
        break;
    }
    case EditorTool::ellipse: {
        QPainterPath path;
        path.addEllipse(box);
        drawShape(painter, path, annotation);
        break;
    }
    case EditorTool::line: {
        QPainterPath path(start);
        path.lineTo(end);
        strokePath(painter, path, strokePen(annotation.color, annotation.lineWidth, Qt::RoundCap, Qt::MiterJoin));
        break;
    }
    case EditorTool::arrow:
        drawArrow(painter, start, end, annotation);
        break;
    case EditorTool::pen:
        drawStroke(painter, annotation.points.value_or(QList<QPointF>()), annotation, place);
        break;
    case EditorTool::text:
        drawText(painter, start, annotation, imageSize.width(), draftStyle);
        break;
    case EditorTool::crop:
        break;
    }
    painter.restore();
}

} // namespace AnnotationPainter
