#pragma once

#include "UI/Onboarding/OnboardingViewState.h"

#include <QPointer>
#include <QWidget>

class AppSettings;
class FooterButton;
class OnboardingKeyboardMonitor;
class OnboardingTextBlock;
class StepIndicator;
class StepTransition;

// The onboarding window's content: one white card of 760 by 560 (less where the screen has less
// room: the step's area gives way) with the current step above a footer that holds the step dots
// and the primary button, with the reason beside it while it is greyed. Steps only go forward, by that button
// (or Return). It learns permissions and captures through live events and answers through its
// state's requests and signals.
class FloatingThumbnailOnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize cardSize{760, 560};
    static constexpr qreal cornerRadius = 16;

    FloatingThumbnailOnboardingView(const QString& appName, AppSettings& settings, OrriloOnboardingStep initialStep,
                                    OnboardingViewState::Requests requests, QWidget* parent = nullptr);
    ~FloatingThumbnailOnboardingView() override;

    OnboardingViewState& state() { return *m_state; }
    QWidget* activeStepView() const { return m_activeStepView; }
    FooterButton* primaryButton() const { return m_primaryButton; }
    // Why the footer's button is greyed, beside it; hidden while it is not.
    OnboardingTextBlock* primaryActionHint() const { return m_hint; }
    StepIndicator* stepIndicator() const { return m_stepIndicator; }
    bool isTransitionRunning() const;
    bool hasKeyboardMonitors() const { return m_keyboardMonitor != nullptr; }

    // Where the step area and the footer sit in a card of that size.
    static QRect stepAreaRect(QSize card = cardSize);
    static QRect footerRect(QSize card = cardSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* makeStepView(OrriloOnboardingStep step);
    void showStep(OrriloOnboardingStep step);
    void moveKeyboardInto(QWidget* step);
    void refreshFooter();
    void layOutCard();
    void installKeyboardMonitorsIfNeeded();
    void removeKeyboardMonitors();

    QString m_appName;
    AppSettings& m_settings;
    OnboardingViewState* m_state;
    QWidget* m_stepArea;
    QPointer<QWidget> m_activeStepView;
    StepTransition* m_transition;
    StepIndicator* m_stepIndicator;
    FooterButton* m_primaryButton;
    OnboardingTextBlock* m_hint;
    OnboardingKeyboardMonitor* m_keyboardMonitor = nullptr;
};
