#pragma once

#include <QEasingCurve>

// The standard timing curves of the interface's small animations.
namespace AnimationCurve {

// The cubic Bézier timing curve through (0, 0), the two control points and (1, 1).
QEasingCurve cubicBezier(double x1, double y1, double x2, double y2);
// Starts slowly and leaves at speed: exits.
QEasingCurve easeIn();
// Starts quickly and settles gently: hover and press feedback.
QEasingCurve easeOut();
// Eases in and out: scrolling and fades.
QEasingCurve easeInOut();

} // namespace AnimationCurve
