#pragma once

#include <QPainterPath>
#include <QRectF>

// The brand mark's four corner brackets: open sub-paths, each a horizontal arm then a vertical arm
// meeting in the corner, in the centred square of the rectangle (y grows downwards).
namespace BrandCaptureCornersShape {

QPainterPath path(const QRectF& rect);
// The same brackets with the inset from the square's edge and the arm's length as fractions of its
// side (the brand mark's are 0.18 and 0.14).
QPainterPath path(const QRectF& rect, qreal insetFraction, qreal armFraction);

} // namespace BrandCaptureCornersShape
