#include "UI/Onboarding/DemoStepView.h"

#include "UI/Onboarding/DemoLoopCard.h"
#include "UI/Onboarding/OnboardingStepStyle.h"
#include "UI/Onboarding/OnboardingTexts.h"

#include <QVBoxLayout>

DemoStepView::DemoStepView(const QString& appName, QWidget* parent)
    : QWidget(parent), m_demoCard(new DemoLoopCard(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_demoCard->setFixedSize(530, 245);
    layout->addWidget(m_demoCard, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(new OnboardingTextBlock(OnboardingTexts::demoTitle(), OnboardingStepStyle::title(true), this));
    layout->addSpacing(14);
    layout->addWidget(
        new OnboardingTextBlock(OnboardingTexts::demoBody(appName), OnboardingStepStyle::body(true, 500), this));
    layout->addStretch(1);
}
