#pragma once

#include <QWidget>

class DemoLoopCard;
class OnboardingTextBlock;

// The third step: the looping demo of the island above "Never lose a screenshot again".
class DemoStepView : public QWidget
{
    Q_OBJECT

public:
    explicit DemoStepView(const QString& appName, QWidget* parent = nullptr);

    DemoLoopCard* demoCard() const { return m_demoCard; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DemoLoopCard* m_demoCard;
    OnboardingTextBlock* m_title;
    OnboardingTextBlock* m_body;
};
