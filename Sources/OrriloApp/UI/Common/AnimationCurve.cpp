/*
 * Builds Qt easing curves from two cubic Bézier control points with fixed ends at (0, 0) and (1,
 * 1), and the three standard ease curves from fixed control points.
 */
#include "UI/Common/AnimationCurve.h"

#include <QPointF>

namespace AnimationCurve {

QEasingCurve cubicBezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve easeIn() { return cubicBezier(0.42, 0, 1, 1); }

QEasingCurve easeOut() { return cubicBezier(0, 0, 0.58, 1); }

QEasingCurve easeInOut() { return cubicBezier(0.42, 0, 0.58, 1); }

} // namespace AnimationCurve
