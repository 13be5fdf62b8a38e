/*
 * Draws the selection marks of one annotation: a solid square-cornered outline for text, a dashed
 * rounded outline for every other tool, and the resize handles when asked. `draw` finds the
 * outline with `outlineRect` and the handles with `handleCentres`, the same public functions a hit
 * test can call, so the marks and the grab points agree. `draw` saves the painter first and
 * restores it last, so the caller's state survives.
 */
#include "UI/Editor/Views/Canvas/SelectionOverlayPainter.h"

#include "Editor/Geometry/AnnotationGeometry.h"
#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/Rendering/AnnotationTextBox.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>
#include <QPainterPath>

namespace SelectionOverlayPainter {

namespace {

constexpr double outlineWidth = 1.5;
constexpr double outlineCornerRadius = 6;
constexpr double dashOn = 4;
constexpr double dashOff = 3;

void drawRoundHandle(QPainter& painter, const QPointF& centre, const QColor& accent)
{
    // Fills the accent disc first, then clears the brush before the white ring so the second
    // ellipse adds only the outline.
    const double radius = roundHandleDiameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the circle's edge, as a stroke of the same circle.
    painter.setPen(QPen(QColor(255, 255, 255, 230), 1.2));
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QRectF outlineRect(const EditorAnnotation& annotation, const QRectF& imageRect, const CanvasPaintContext& context)
{
    // Text uses the laid-out text box at the context's target; every other tool uses the hit
    // rectangle, which is asked for with an empty size.
    if (annotation.tool == EditorTool::text)
        return AnnotationTextBox(annotation, context.target(imageRect)).box();
    return AnnotationGeometry::hitRect(annotation, imageRect, QSizeF());
}

QList<QPointF> handleCentres(const EditorAnnotation& annotation, const QRectF& imageRect,
                             const CanvasPaintContext& context)
{
    // Lines and arrows get their start and then their end point; text gets its four corners in the
    // order top-left, top-right, bottom-left, bottom-right; a pen stroke gets none. Rectangle,
    // ellipse and crop fall through to a single handle at the outline's bottom-right corner.
    switch (annotation.tool) {
    case EditorTool::pen:
        return {};
    case EditorTool::line:
    case EditorTool::arrow:
        return {CanvasLayout::canvasPoint(annotation.start, imageRect),
                CanvasLayout::canvasPoint(annotation.end, imageRect)};
    case EditorTool::text: {
        const QRectF r = outlineRect(annotation, imageRect, context);
        return {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    }
    case EditorTool::rectangle:
    case EditorTool::ellipse:
    case EditorTool::crop:
        break;
    }
    return {outlineRect(annotation, imageRect, context).bottomRight()};
}

void drawTextSelectionHandle(QPainter& painter, const QPointF& centre, double side, const QColor& accent)
{
    const QRectF square(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.fillRect(square, Qt::white);
    painter.setBrush(Qt::NoBrush);
    // A square cap and a miter join keep the corners of the 2-point border sharp to match the
    // square.
    painter.setPen(QPen(EditorViewColors::withOpacity(accent, 0.95), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(square);
}

void draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect, bool showHandles,
          const CanvasPaintContext& context)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = outlineRect(annotation, imageRect, context);
    // Text gets a solid outline on its exact box; all other tools get a dashed outline with
    // rounded corners.
    if (annotation.tool == EditorTool::text) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(EditorViewColors::withOpacity(context.accent, 0.95), outlineWidth, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(r);
    } else {
        QPen pen(EditorViewColors::withOpacity(context.accent, 0.9), outlineWidth, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        // QPen measures dash lengths in pen widths, so each length is divided by the 1.5-point
        // width to give dashes of 4 points on and 3 points off.
        pen.setDashPattern({dashOn / outlineWidth, dashOff / outlineWidth});
        painter.strokePath(ContinuousRoundedRect::path(r, outlineCornerRadius), pen);
    }
    if (showHandles) {
        const QList<QPointF> centres = handleCentres(annotation, imageRect, context);
        for (const QPointF& centre : centres) {
            // The handle's shape follows the annotation, not the point: squares of
            // `textHandleSide` for text, round handles for the others.
            if (annotation.tool == EditorTool::text)
                drawTextSelectionHandle(painter, centre, textHandleSide, context.accent);
            else
                drawRoundHandle(painter, centre, context.accent);
        }
    }
    painter.restore();
}

} // namespace SelectionOverlayPainter
