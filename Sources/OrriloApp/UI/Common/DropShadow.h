#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// A soft shadow under a shape: the shape filled with the colour, blurred by `radius` and moved by
// `offset`, drawn below whatever is painted next.
namespace DropShadow {

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset);

} // namespace DropShadow
