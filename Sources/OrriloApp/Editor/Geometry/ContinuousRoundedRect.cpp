#include "Editor/Geometry/ContinuousRoundedRect.h"

#include <algorithm>

namespace ContinuousRoundedRect {

QPainterPath path(const QRectF& rect, qreal radius)
{
    QPainterPath shape;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        shape.addRect(rect);
        return shape;
    }
    // The curve starts a little before the circular arc would and bends in with two cubic
    // segments; 1.28 r is where the straight edge ends.
    const qreal extent = std::min(1.28 * r, std::min(rect.width(), rect.height()) / 2);
    const qreal handle = 0.64 * r;
    const qreal l = rect.left(), t = rect.top(), ri = rect.right(), b = rect.bottom();
    shape.moveTo(l + extent, t);
    shape.lineTo(ri - extent, t);
    shape.cubicTo(ri - extent + handle, t, ri, t + extent - handle, ri, t + extent);
    shape.lineTo(ri, b - extent);
    shape.cubicTo(ri, b - extent + handle, ri - extent + handle, b, ri - extent, b);
    shape.lineTo(l + extent, b);
    shape.cubicTo(l + extent - handle, b, l, b - extent + handle, l, b - extent);
    shape.lineTo(l, t + extent);
    shape.cubicTo(l, t + extent - handle, l + extent - handle, t, l + extent, t);
    shape.closeSubpath();
    return shape;
}

} // namespace ContinuousRoundedRect
