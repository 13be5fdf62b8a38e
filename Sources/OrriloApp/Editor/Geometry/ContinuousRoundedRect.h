#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded rectangle whose corners ease into the straight edges (a squircle-like curve) instead
// of meeting them with a circular arc.
namespace ContinuousRoundedRect {

QPainterPath path(const QRectF& rect, qreal radius);

} // namespace ContinuousRoundedRect
