#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

// How a widget looks, moving from one look to the next over a short animation instead of
// jumping. `Look` is a plain value with a free function `interpolate(from, to, progress)`.
// Each change starts from what is on screen at that moment, so quick changes never jump. The
// transition is a member of (or owned with) its owner's state and goes before the owner does.
template <typename Look>
class LookTransition
{
public:
    LookTransition(QWidget* owner, Look initial, int durationMilliseconds, QEasingCurve curve)
        : m_owner(owner), m_from(initial), m_to(initial), m_animation(std::make_unique<QVariantAnimation>(owner))
    {
        m_animation->setDuration(durationMilliseconds);
        m_animation->setEasingCurve(curve);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        QObject::connect(m_animation.get(), &QVariantAnimation::valueChanged, owner, [this] {
            if (m_owner)
                m_owner->update();
        });
    }

    LookTransition(const LookTransition&) = delete;
    LookTransition& operator=(const LookTransition&) = delete;

    Look current() const
    {
        if (m_animation->state() != QAbstractAnimation::Running)
            return m_to;
        return interpolate(m_from, m_to, m_animation->currentValue().toDouble());
    }
    const Look& target() const { return m_to; }
    bool isRunning() const { return m_animation->state() == QAbstractAnimation::Running; }

    void moveTo(const Look& target, bool animated = true)
    {
        if (target == m_to)
            return;
        m_from = current();
        m_to = target;
        m_animation->stop();
        if (animated)
            m_animation->start();
        if (m_owner)
            m_owner->update();
    }

private:
    QPointer<QWidget> m_owner;
    Look m_from;
    Look m_to;
    std::unique_ptr<QVariantAnimation> m_animation;
};
