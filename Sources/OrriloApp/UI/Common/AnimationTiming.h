#pragma once

#include <QEasingCurve>

// How an animated value travels from where it is to its target: a timing curve over a fixed
// duration, a damped spring, or at once. `progress(seconds)` runs from 0 at the start to 1 at rest
// (a spring may overshoot 1 on its way).
class AnimationTiming
{
public:
    static AnimationTiming immediate();
    // Cubic timing curves of the given duration.
    static AnimationTiming easeOut(double seconds);
    static AnimationTiming easeInOut(double seconds);
    static AnimationTiming curve(double x1, double y1, double x2, double y2, double seconds);
    // A spring that settles in about `response` seconds; `dampingFraction` 1 is critically damped.
    static AnimationTiming spring(double response, double dampingFraction);
    // A spring of a mass on a spring with the given stiffness and damping, released at rest.
    static AnimationTiming interpolatingSpring(double mass, double stiffness, double damping);

    bool isImmediate() const { return m_kind == Kind::immediate; }
    // Seconds until the value is at rest (for a spring: within a thousandth of its target).
    double duration() const { return m_duration; }
    double progress(double seconds) const;

private:
    enum class Kind { immediate, curve, spring };

    static AnimationTiming springWith(double naturalFrequency, double dampingRatio);

    Kind m_kind = Kind::immediate;
    double m_duration = 0;
    QEasingCurve m_curve;
    double m_naturalFrequency = 0;
    double m_dampingRatio = 1;
};
