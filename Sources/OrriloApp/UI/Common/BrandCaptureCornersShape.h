#pragma once

#include <QPainterPath>
#include <QRectF>

// The brand mark's four corner brackets: open sub-paths, each a horizontal arm then a vertical arm
// meeting in the corner, in the centred square of the rectangle (y grows downwards).
namespace BrandCaptureCornersShape {

QPainterPath path(const QRectF& rect);

} // namespace BrandCaptureCornersShape
