/*
 * Moves a number toward a target by running a QVariantAnimation whose value is elapsed seconds,
 * mapping each tick through the AnimationTiming's progress between m_from and m_to. When the
 * animation finishes, the value is snapped onto the target, so it ends exactly there even if the
 * last step's arithmetic fell short. animateTo and setValue both stop a running animation first,
 * so only one movement is in progress at a time.
 */
#include "UI/Common/AnimatedValue.h"

#include <cmath>

AnimatedValue::AnimatedValue(double initial, QObject* parent) : QObject(parent), m_to(initial), m_value(initial)
{
    // The animation only keeps time; the timing turns elapsed seconds into progress.
    m_animation.setStartValue(0.0);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& elapsed) { step(elapsed.toDouble()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_value != m_to) {
            m_value = m_to;
            emit valueChanged(m_value);
        }
    });
}

void AnimatedValue::animateTo(double target, const AnimationTiming& timing)
{
    // Asking again for the current target changes nothing: the move toward it carries on
    // undisturbed, or the value already sits there.
    if (target == m_to && (isAnimating() || m_value == target))
        return;
    m_animation.stop();
    // The new move starts from wherever the value is now, even mid-animation, so a retarget never
    // jumps.
    m_from = m_value;
    m_to = target;
    m_timing = timing;
    if (timing.isImmediate() || m_from == m_to) {
        setValue(target);
        return;
    }
    // The run time is whole milliseconds, at least 1, while the end value stays the exact seconds:
    // 0.3504 s runs 350 ms and ends at 0.3504, where progress returns 1.
    const int milliseconds = std::max(1, int(std::lround(timing.duration() * 1000)));
    m_animation.setDuration(milliseconds);
    m_animation.setEndValue(timing.duration());
    m_animation.start();
}

void AnimatedValue::setValue(double value)
{
    m_animation.stop();
    m_to = value;
    // m_to is updated even when the value is unchanged, so a later animateTo compares against this
    // value.
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void AnimatedValue::step(double seconds)
{
    const double next = m_from + (m_to - m_from) * m_timing.progress(seconds);
    if (next == m_value)
        return;
    m_value = next;
    emit valueChanged(m_value);
}
