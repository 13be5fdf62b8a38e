/*
 * Lays out the first-screenshot step: the title, the body, the two shortcut cards side by side,
 * and the capture status, held in the middle by equal stretches above and below. The cards and the
 * status view are built from the shared view state. After that, refresh copies the held keys into
 * both cards and the screenshot state into the status view. It runs once at the end of the
 * constructor and again on every changed signal of the state.
 */
#include "UI/Onboarding/FirstScreenshotStepView.h"

#include "UI/Onboarding/CaptureStatusView.h"
#include "UI/Onboarding/OnboardingStepStyle.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingViewState.h"
#include "UI/Onboarding/ShortcutDisplayCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The view state is kept by reference, so it must outlive this view.
FirstScreenshotStepView::FirstScreenshotStepView(const QString& appName, OnboardingViewState& state, QWidget* parent)
    : QWidget(parent), m_state(state),
      m_fullScreenCard(new ShortcutDisplayCard(OnboardingShortcutCombo::fullScreen, state.captureShortcuts().fullScreen,
                                               state.pressedKeys(), this)),
      m_selectionCard(new ShortcutDisplayCard(OnboardingShortcutCombo::selection, state.captureShortcuts().selection,
                                              state.pressedKeys(), this)),
      m_captureStatusView(new CaptureStatusView(appName, state.captureShortcuts(), FirstScreenshotState::idle, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(
        new OnboardingTextBlock(OnboardingTexts::firstScreenshotTitle(), OnboardingStepStyle::title(true), this));
    layout->addSpacing(14);
    layout->addWidget(new OnboardingTextBlock(OnboardingTexts::firstScreenshotBody(appName),
                                              OnboardingStepStyle::body(true, 480), this));
    layout->addSpacing(28);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    cards->addStretch(1);
    cards->addWidget(m_fullScreenCard);
    cards->addWidget(m_selectionCard);
    cards->addStretch(1);
    layout->addLayout(cards);
    layout->addSpacing(18);
    layout->addWidget(m_captureStatusView, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Runs once before connecting, so the widgets match the state even if changed is never
    // emitted.
    refresh();
    connect(&state, &OnboardingViewState::changed, this, &FirstScreenshotStepView::refresh);
}

void FirstScreenshotStepView::refresh()
{
    m_fullScreenCard->setPressedKeys(m_state.pressedKeys());
    m_selectionCard->setPressedKeys(m_state.pressedKeys());
    const FirstScreenshotState state = m_state.firstScreenshotState();
    // The folder is looked up as the wait runs out, not at every key the user holds.
    if (state == FirstScreenshotState::timeout && m_captureStatusView->state() != state)
        m_captureStatusView->setFolder(m_state.screenshotFolder());
    // This is set after the check above, which compares with the status view's previous state.
    // That order limits the folder lookup to the change into timeout.
    m_captureStatusView->setState(state);
}
