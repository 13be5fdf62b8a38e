#pragma once

#include "UI/Common/AnimationTiming.h"

#include <QObject>
#include <QVariantAnimation>

// A number that moves to a new target with an AnimationTiming and announces every step. It runs
// a timer only while it moves.
class AnimatedValue : public QObject
{
    Q_OBJECT

public:
    explicit AnimatedValue(double initial = 0, QObject* parent = nullptr);

    double value() const { return m_value; }
    double target() const { return m_to; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Starts from the current value; an immediate timing or an unchanged target jumps at once.
    void animateTo(double target, const AnimationTiming& timing);
    void setValue(double value);

signals:
    void valueChanged(double value);

private:
    void step(double seconds);

    QVariantAnimation m_animation;
    AnimationTiming m_timing;
    double m_from = 0;
    double m_to = 0;
    double m_value = 0;
};
