#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"

#include <QLineF>
#include <QList>
#include <QRectF>

class QPainter;

// Draws one annotation on the canvas, in canvas points: stroke widths are the annotation's own and
// do not follow the zoom; only text follows the display scale. Differs from the rendered image in
// three ways: rectangles have a corner radius of 4, a pen stroke without points is a dot at its
// start, and a crop rectangle shows as a dashed accent frame over a faint shade.
namespace CanvasAnnotationPainter {

constexpr double rectangleCornerRadius = 4;

void draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect,
          const CanvasPaintContext& context);
// How far an arrow's open head reaches back from its tip.
double arrowHeadLength(double lineWidth);
// The two strokes of an arrow's open head, from its tip.
QList<QLineF> arrowHead(const QPointF& tail, const QPointF& tip, double lineWidth);

} // namespace CanvasAnnotationPainter
