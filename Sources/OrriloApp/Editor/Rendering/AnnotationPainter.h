#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Rendering/AnnotationPaintTarget.h"

#include <QLineF>
#include <QList>
#include <QPointF>

class QPainter;

// Draws annotations for the canvas and into the rendered image alike; what differs between the two
// is the target's.
namespace AnnotationPainter {

void draw(QPainter& painter, const EditorAnnotation& annotation, const AnnotationPaintTarget& target);
// How far an arrow's open head reaches back from its tip.
double arrowHeadLength(double lineWidth);
// The two strokes of an arrow's open head, from its tip.
QList<QLineF> arrowHead(const QPointF& tail, const QPointF& tip, double lineWidth);

} // namespace AnnotationPainter
