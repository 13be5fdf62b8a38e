#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// A blurred shadow under a rounded rectangle, as a floating card casts it: the shape filled with
// `color`, blurred by `radius` (a Gaussian of standard deviation radius / 2) and moved by `offset`.
// Blurred shapes are kept for reuse, since cards redraw often with the same geometry.
namespace SoftShadow {

void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, const QColor& color, qreal radius,
           QPointF offset);

} // namespace SoftShadow
