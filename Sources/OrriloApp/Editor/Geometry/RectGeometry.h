#pragma once

#include <QPointF>
#include <QRectF>

// Rectangle rules the editor's geometry is written against. A rectangle contains a point when
// minX <= x < maxX and minY <= y < maxY: the right and bottom edges are outside (QRectF::contains
// counts them in).
namespace RectGeometry {

bool contains(const QRectF& rect, const QPointF& point);
// The same rectangle with non-negative width and height.
QRectF standardized(const QRectF& rect);
// Moves every edge inwards by dx and dy (outwards for negative values), in standard form; an empty
// rectangle at the centre when the insets meet.
QRectF insetBy(const QRectF& rect, double dx, double dy);
QRectF grownBy(const QRectF& rect, double dx, double dy);
// The smallest rectangle with whole-number edges that contains the rectangle.
QRectF integral(const QRectF& rect);
// The rectangle spanned by two corners.
QRectF spanning(const QPointF& a, const QPointF& b);
// The smallest rectangle holding the rectangle and the point. Unlike a union with an empty
// rectangle (which QRectF ignores), this grows by a point outside.
QRectF including(const QRectF& rect, const QPointF& point);
bool hasArea(const QRectF& rect);

} // namespace RectGeometry
