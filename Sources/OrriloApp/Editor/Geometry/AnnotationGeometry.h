#pragma once

#include "Editor/Model/AnnotationResizeHandle.h"
#include "Editor/Model/EditorAnnotation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <optional>

// Where annotations lie on the canvas and what the pointer hits. `imageRect` is the image's
// rectangle on the canvas as laid out (after zoom and pan); `textBoxSize` is the measured box of a
// text annotation in canvas points and is read for text annotations only.
namespace AnnotationGeometry {

// The canvas rectangle a tool's points may lie in: the image, widened for lines, arrows and text
// while the background is on by the margin plus 2 image points on every side. `imageSize` is the
// screenshot's size in points (none when it cannot be read).
QRectF interactionRect(EditorTool tool, const QRectF& imageRect, bool backgroundEnabled, double canvasPadding,
                       const std::optional<QSizeF>& imageSize);
// The rectangle spanned by the mapped start and end.
QRectF spanRect(const EditorAnnotation& annotation, const QRectF& imageRect);
// The hit and selection rectangle, in standard form.
QRectF hitRect(const EditorAnnotation& annotation, const QRectF& imageRect, const QSizeF& textBoxSize);
bool pointHits(const QPointF& point, const EditorAnnotation& annotation, const QRectF& imageRect,
               const QSizeF& textBoxSize);
double distanceFromPointToSegment(const QPointF& point, const QPointF& start, const QPointF& end);
// The 20 x 20 square centred on a handle's point.
QRectF handleSquare(const QPointF& centre);
// The handle under the point; only the primary selected annotation has handles.
std::optional<AnnotationResizeHandle> resizeHandleTarget(const QPointF& point, const EditorAnnotation& annotation,
                                                         const QRectF& imageRect,
                                                         const std::optional<QUuid>& selectedAnnotationID,
                                                         const QSizeF& textBoxSize);

} // namespace AnnotationGeometry
