#include "UI/Onboarding/WelcomeStepView.h"

#include "UI/Onboarding/AppIconBadge.h"
#include "UI/Onboarding/OnboardingStepStyle.h"
#include "UI/Onboarding/OnboardingTexts.h"

#include <QVBoxLayout>

WelcomeStepView::WelcomeStepView(const QString& appName, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto* badge = new AppIconBadge(this);
    badge->setFixedSize(72, 72);
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(
        new OnboardingTextBlock(OnboardingTexts::welcomeTitle(appName), OnboardingStepStyle::title(true), this));
    layout->addSpacing(18);
    layout->addWidget(
        new OnboardingTextBlock(OnboardingTexts::welcomeBody(appName), OnboardingStepStyle::body(true, 490), this));
    layout->addStretch(1);
}
