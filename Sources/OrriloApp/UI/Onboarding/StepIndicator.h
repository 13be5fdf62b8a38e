#pragma once

#include "Models/OrriloOnboardingStep.h"

#include <QWidget>

// One dot per onboarding step, in order; the current step's dot is dark. Not clickable.
class StepIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal dotSize = 6;
    static constexpr qreal spacing = 8;

    explicit StepIndicator(OrriloOnboardingStep current, QWidget* parent = nullptr);

    void setCurrent(OrriloOnboardingStep current);
    OrriloOnboardingStep current() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    OrriloOnboardingStep m_current;
};
