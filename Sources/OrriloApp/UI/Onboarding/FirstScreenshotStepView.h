#pragma once

#include <QWidget>

class CaptureStatusView;
class OnboardingViewState;
class ShortcutDisplayCard;

// The last step: "Try it now", the desktop's two screenshot shortcuts with the keys held down, and
// whether a screenshot has arrived. It follows the view state.
class FirstScreenshotStepView : public QWidget
{
    Q_OBJECT

public:
    FirstScreenshotStepView(const QString& appName, OnboardingViewState& state, QWidget* parent = nullptr);

    ShortcutDisplayCard* fullScreenCard() const { return m_fullScreenCard; }
    ShortcutDisplayCard* selectionCard() const { return m_selectionCard; }
    CaptureStatusView* captureStatusView() const { return m_captureStatusView; }

    void refresh();

private:
    OnboardingViewState& m_state;
    ShortcutDisplayCard* m_fullScreenCard;
    ShortcutDisplayCard* m_selectionCard;
    CaptureStatusView* m_captureStatusView;
};
