#pragma once

#include <QPainterPath>
#include <QRectF>

// A triangle pointing down that fills the rectangle: from the middle of the bottom edge to the
// top-right corner, then to the top-left corner.
namespace Triangle {

QPainterPath path(const QRectF& rect);

} // namespace Triangle
