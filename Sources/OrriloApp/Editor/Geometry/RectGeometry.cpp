/*
 * Implements the rectangle rules: contains, insetBy, integral and including first standardize the
 * rectangle, so a negative width or height is flipped before any edge is read, then build a new
 * QRectF from the computed edges.
 */
#include "Editor/Geometry/RectGeometry.h"

#include <algorithm>
#include <cmath>

namespace RectGeometry {

bool contains(const QRectF& rect, const QPointF& point)
{
    const QRectF r = standardized(rect);
    // Half-open test: for (0, 0, 10, 10) the point (10, 5) lies on the right edge and is outside,
    // while (0, 5) is inside.
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

QRectF standardized(const QRectF& rect) { return rect.normalized(); }

QRectF insetBy(const QRectF& rect, double dx, double dy)
{
    const QRectF r = standardized(rect);
    const double width = r.width() - 2 * dx;
    const double height = r.height() - 2 * dy;
    // When the insets meet, for example width 10 with dx 6 giving width -2, the result is a
    // zero-size rectangle at the centre; negative insets always pass this check and grow the
    // rectangle.
    if (width < 0 || height < 0)
        return QRectF(r.center(), QSizeF(0, 0));
    return QRectF(r.left() + dx, r.top() + dy, width, height);
}

QRectF grownBy(const QRectF& rect, double dx, double dy) { return insetBy(rect, -dx, -dy); }

QRectF integral(const QRectF& rect)
{
    const QRectF r = standardized(rect);
    const double left = std::floor(r.left());
    const double top = std::floor(r.top());
    // Left and top round down, right and bottom round up: left 1.2 and right 3.5 give left 1 and
    // width 3.
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

QRectF spanning(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

QRectF including(const QRectF& rect, const QPointF& point)
{
    const QRectF r = standardized(rect);
    const double left = std::min(r.left(), point.x());
    const double top = std::min(r.top(), point.y());
    return QRectF(left, top, std::max(r.right(), point.x()) - left, std::max(r.bottom(), point.y()) - top);
}

// No standardizing here, so a rectangle with a negative width or height has no area.
bool hasArea(const QRectF& rect) { return rect.width() > 0 && rect.height() > 0; }

} // namespace RectGeometry
