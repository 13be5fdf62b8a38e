/*
 * Describes how a value travels to its target, as a Bézier curve over a fixed duration or as a
 * damped spring released at rest, and turns elapsed seconds into a progress fraction. Spring
 * timings compute their natural frequency and damping ratio in spring or interpolatingSpring. They
 * then derive their duration from the time the decay envelope needs to fall below a tolerance.
 */
#include "UI/Common/AnimationTiming.h"

#include "UI/Common/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A spring counts as settled once its envelope is within a thousandth of the distance travelled.
constexpr double restTolerance = 0.001;

} // namespace

AnimationTiming AnimationTiming::immediate() { return {}; }

AnimationTiming AnimationTiming::easeOut(double seconds) { return curve(0, 0, 0.58, 1, seconds); }

AnimationTiming AnimationTiming::easeInOut(double seconds) { return curve(0.42, 0, 0.58, 1, seconds); }

AnimationTiming AnimationTiming::curve(double x1, double y1, double x2, double y2, double seconds)
{
    AnimationTiming timing;
    // A zero or negative duration gives an immediate timing rather than a curve.
    if (seconds <= 0)
        return timing;
    timing.m_kind = Kind::curve;
    timing.m_duration = seconds;
    timing.m_curve = AnimationCurve::cubicBezier(x1, y1, x2, y2);
    return timing;
}

AnimationTiming AnimationTiming::spring(double response, double dampingFraction)
{
    if (response <= 0)
        return immediate();
    // The response is the period of the undamped spring: 0.5 s gives ω = 2π / 0.5 ≈ 12.57 rad/s.
    return springWith(2 * std::numbers::pi / response, dampingFraction);
}

AnimationTiming AnimationTiming::interpolatingSpring(double mass, double stiffness, double damping)
{
    if (mass <= 0 || stiffness <= 0)
        return immediate();
    const double naturalFrequency = std::sqrt(stiffness / mass);
    // ω = √(k/m) and ζ = c / (2√(km)): mass 1, stiffness 100, damping 10 give ω = 10 and ζ = 0.5.
    return springWith(naturalFrequency, damping / (2 * std::sqrt(stiffness * mass)));
}

AnimationTiming AnimationTiming::springWith(double naturalFrequency, double dampingRatio)
{
    AnimationTiming timing;
    timing.m_kind = Kind::spring;
    timing.m_naturalFrequency = naturalFrequency;
    // ζ is kept at least 0.05 so the duration below stays finite; with ζ = 1 and ω ≈ 12.57 the
    // duration is ln(1000) / 12.57 ≈ 0.55 s.
    timing.m_dampingRatio = std::max(dampingRatio, 0.05);
    // The envelope e^(-ζωt) falls below the tolerance.
    timing.m_duration = -std::log(restTolerance) / (timing.m_dampingRatio * naturalFrequency);
    return timing;
}

double AnimationTiming::progress(double seconds) const
{
    if (m_kind == Kind::immediate || seconds >= m_duration)
        return 1;
    if (seconds <= 0)
        return 0;
    if (m_kind == Kind::curve)
        return m_curve.valueForProgress(seconds / m_duration);
    const double zeta = m_dampingRatio, omega = m_naturalFrequency;
    // Underdamped: an oscillation at the damped frequency ω√(1−ζ²) inside a falling envelope,
    // which can pass 1 before settling.
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1
               - std::exp(-zeta * omega * seconds)
                     * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
    }
    // Critically damped or slower: no overshoot.
    return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
}
