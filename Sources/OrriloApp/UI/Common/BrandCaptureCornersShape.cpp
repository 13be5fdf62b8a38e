/*
 * Builds the four open L-shaped corner brackets inside the centred square of a rectangle; the
 * one-argument form uses the brand mark's proportions.
 */
#include "UI/Common/BrandCaptureCornersShape.h"

#include <algorithm>

namespace BrandCaptureCornersShape {

QPainterPath path(const QRectF& rect) { return path(rect, 0.18, 0.14); }

QPainterPath path(const QRectF& rect, qreal insetFraction, qreal armFraction)
{
    const qreal s = std::min(rect.width(), rect.height());
    const qreal inset = insetFraction * s;
    // For a 100 by 60 rectangle the side is 60, so the inset is 10.8, the arm 8.4, and left is
    // centre.x − 30 + 10.8.
    const qreal arm = armFraction * s;
    const QPointF centre = rect.center();
    const qreal left = centre.x() - s / 2 + inset;
    const qreal right = centre.x() + s / 2 - inset;
    const qreal top = centre.y() - s / 2 + inset;
    const qreal bottom = centre.y() + s / 2 - inset;

    QPainterPath corners;
    auto bracket = [&corners](QPointF armEnd, QPointF corner, QPointF legEnd) {
        corners.moveTo(armEnd);
        corners.lineTo(corner);
        corners.lineTo(legEnd);
    };
    bracket({left + arm, bottom}, {left, bottom}, {left, bottom - arm});
    bracket({right - arm, bottom}, {right, bottom}, {right, bottom - arm});
    bracket({left + arm, top}, {left, top}, {left, top + arm});
    bracket({right - arm, top}, {right, top}, {right, top + arm});
    return corners;
}

} // namespace BrandCaptureCornersShape
