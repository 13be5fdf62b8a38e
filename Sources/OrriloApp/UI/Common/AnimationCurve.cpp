#include "UI/Common/AnimationCurve.h"

#include <QPointF>

namespace {

QEasingCurve cubicBezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

namespace AnimationCurve {

QEasingCurve easeOut() { return cubicBezier(QPointF(0, 0), QPointF(0.58, 1)); }

QEasingCurve easeInOut() { return cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1)); }

} // namespace AnimationCurve
