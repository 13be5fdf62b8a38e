/*
 * Stacks the demo card, the title and the body in one column, with the card centred at a fixed
 * size. On each resize the card takes only the height the two texts leave.
 */
#include "UI/Onboarding/DemoStepView.h"

#include "UI/Onboarding/DemoLoopCard.h"
#include "UI/Onboarding/OnboardingStepStyle.h"
#include "UI/Onboarding/OnboardingTexts.h"

#include <QVBoxLayout>

namespace {

constexpr int cardSpacing = 24;
constexpr int titleSpacing = 14;

} // namespace

DemoStepView::DemoStepView(const QString& appName, QWidget* parent)
    : QWidget(parent), m_demoCard(new DemoLoopCard(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The card holds its full design size only until the first resize recomputes it.
    m_demoCard->setFixedSize(DemoLoopCard::designSize);
    layout->addWidget(m_demoCard, 0, Qt::AlignHCenter);
    layout->addSpacing(cardSpacing);
    m_title = new OnboardingTextBlock(OnboardingTexts::demoTitle(), OnboardingStepStyle::title(true), this);
    layout->addWidget(m_title);
    layout->addSpacing(titleSpacing);
    m_body = new OnboardingTextBlock(OnboardingTexts::demoBody(appName), OnboardingStepStyle::body(true, 500), this);
    layout->addWidget(m_body);
    layout->addStretch(1);
}

void DemoStepView::resizeEvent(QResizeEvent* event)
{
    // The texts keep their room; on a short screen the demo gives way.
    const int texts = cardSpacing + m_title->heightForWidth(width()) + titleSpacing + m_body->heightForWidth(width());
    // With texts needing 24 + 40 + 14 + 60 = 138 pixels in a view 300 high, the card gets
    // sizeForHeight(162), which is less than its design height of 245.
    m_demoCard->setFixedSize(DemoLoopCard::sizeForHeight(height() - texts));
    QWidget::resizeEvent(event);
}
