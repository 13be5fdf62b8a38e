/*
 * Lays out the welcome step as a centred column between two stretches: a placeholder for the icon,
 * a title and a body. The icon badge is not in the layout; it is a separate child that is
 * positioned over the placeholder on each resize.
 */
#include "UI/Onboarding/WelcomeStepView.h"

#include "UI/Onboarding/AppIconBadge.h"
#include "UI/Onboarding/OnboardingStepStyle.h"
#include "UI/Onboarding/OnboardingTexts.h"

#include <QLayout>
#include <QVBoxLayout>

WelcomeStepView::WelcomeStepView(const QString& appName, QWidget* parent)
    : QWidget(parent), m_badgeSlot(new QWidget(this)), m_badge(new AppIconBadge(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_badgeSlot->setFixedSize(72, 72);
    layout->addWidget(m_badgeSlot, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(
        new OnboardingTextBlock(OnboardingTexts::welcomeTitle(appName), OnboardingStepStyle::title(true), this));
    layout->addSpacing(18);
    layout->addWidget(
        new OnboardingTextBlock(OnboardingTexts::welcomeBody(appName), OnboardingStepStyle::body(true, 490), this));
    layout->addStretch(1);
    // Keeps the badge above the text blocks created after it, so its shadow is not covered.
    m_badge->raise();
}

void WelcomeStepView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs the layout now so the slot's geometry is current before the badge is placed over it.
    layout()->activate();
    m_badge->placeTile(m_badgeSlot->geometry());
}
