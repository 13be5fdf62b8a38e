#pragma once

#include <QEasingCurve>

// The standard timing curves of the interface's small animations.
namespace AnimationCurve {

// Starts quickly and settles gently: hover and press feedback.
QEasingCurve easeOut();
// Eases in and out: scrolling and fades.
QEasingCurve easeInOut();

} // namespace AnimationCurve
