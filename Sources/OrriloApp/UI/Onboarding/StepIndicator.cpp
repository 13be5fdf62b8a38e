/*
 * Draws one dot per onboarding step in the order allCases gives, filling the current step's dot
 * with the primary text colour. It also keeps an accessible "Step n of m" name in line with the
 * dots. setCurrent updates both the name and the drawing.
 */
#include "UI/Onboarding/StepIndicator.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QPainter>
#include <QtMath>

StepIndicator::StepIndicator(OrriloOnboardingStep current, QWidget* parent) : QWidget(parent), m_current(current)
{
    // Clicks fall through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AccessibleControl::attach(this, QAccessible::StaticText);
    describe();
}

void StepIndicator::describe()
{
    // The dots, in words.
    const QList<OrriloOnboardingStep> steps = allCases<OrriloOnboardingStep>();
    // A step missing from allCases gets indexOf -1, which reads as "Step 0 of m".
    AccessibleControl::of(this)->setName(
        QStringLiteral("Step %1 of %2").arg(steps.indexOf(m_current) + 1).arg(steps.size()));
}

void StepIndicator::setCurrent(OrriloOnboardingStep current)
{
    // Setting the same step again skips the accessible update and the repaint.
    if (current == m_current)
        return;
    m_current = current;
    describe();
    update();
}

QSize StepIndicator::sizeHint() const
{
    const qsizetype count = allCases<OrriloOnboardingStep>().size();
    // For example, 4 steps give 4 * 6 + 3 * 8 = 48 by 6.
    return {qCeil(count * dotSize + (count - 1) * spacing), qCeil(dotSize)};
}

void StepIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal top = (height() - dotSize) / 2;
    // Centres the row of dots when the widget is wider than its hint.
    qreal x = (width() - sizeHint().width()) / 2.0;
    for (OrriloOnboardingStep step : allCases<OrriloOnboardingStep>()) {
        painter.setBrush(step == m_current ? OnboardingTheme::textPrimary() : OnboardingTheme::inactiveDot());
        painter.drawEllipse(QRectF(x, top, dotSize, dotSize));
        x += dotSize + spacing;
    }
}
