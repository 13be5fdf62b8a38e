/*
 * Builds a closed path from the bottom centre to the top-right and then the top-left corner, so it
 * points down within the rectangle.
 */
#include "UI/Common/Triangle.h"

namespace Triangle {

QPainterPath path(const QRectF& rect)
{
    QPainterPath triangle;
    triangle.moveTo(rect.center().x(), rect.bottom());
    triangle.lineTo(rect.topRight());
    triangle.lineTo(rect.topLeft());
    triangle.closeSubpath();
    return triangle;
}

} // namespace Triangle
