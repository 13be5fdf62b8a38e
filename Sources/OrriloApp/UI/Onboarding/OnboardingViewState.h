#pragma once

#include "Models/OnboardingCaptureShortcuts.h"
#include "Models/OnboardingCompletionAction.h"
#include "Models/OnboardingLiveEvent.h"
#include "Models/OnboardingShortcutKey.h"
#include "Models/OrriloOnboardingStep.h"
#include "UI/Onboarding/FirstScreenshotState.h"
#include "UI/Onboarding/FooterAction.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

// The onboarding window's presentation state and what the user and the application do to it: the
// current step (forward only), the permission values the application reported and the user's own
// choices on the permission rows, the first-screenshot progress and the capture keys held down.
// It asks the application through the requests it is given and reports through its signals; the
// window draws it. GUI thread only, except `receive`.
class OnboardingViewState : public QObject
{
    Q_OBJECT

public:
    // What the state asks of the application and waits for the answer to.
    struct Requests
    {
        // Each answers whether the request was taken up: access is in effect, or a settings program
        // opened where the user can grant it.
        std::function<bool()> onRequestScreenRecordingAccess;
        std::function<bool()> onRequestDesktopFolderAccess;
        // What the view asks of the desktop: the folder Orrilo watches (the folder-access row names
        // it, or speaks of the user's Desktop folder in its own words) and the keys that take
        // screenshots here (read once, when the state is made).
        std::function<QString()> screenshotFolder = {};
        std::function<QString()> desktopFolder = {};
        // Whether the folder Orrilo watches is there (turning its row on makes it).
        std::function<bool()> screenshotFolderExists = {};
        std::function<OnboardingCaptureShortcuts()> captureShortcuts = {};
    };

    static constexpr int digitFlashMilliseconds = 100;

    OnboardingViewState(OrriloOnboardingStep initialStep, Requests requests, QObject* parent = nullptr);

    OrriloOnboardingStep step() const { return m_step; }
    bool screenRecordingGranted() const { return m_screenRecordingGranted; }
    bool desktopFolderGranted() const { return m_desktopFolderGranted; }
    std::optional<bool> screenRecordingPreviewOverride() const { return m_screenRecordingPreviewOverride; }
    std::optional<bool> desktopFolderPreviewOverride() const { return m_desktopFolderPreviewOverride; }
    // The user's choice on the row once made, else what the application reported.
    bool effectiveScreenRecording() const
    {
        return m_screenRecordingPreviewOverride.value_or(m_screenRecordingGranted);
    }
    bool effectiveDesktopFolder() const { return m_desktopFolderPreviewOverride.value_or(m_desktopFolderGranted); }
    FirstScreenshotState firstScreenshotState() const { return m_firstScreenshotState; }
    bool didSubscribeLiveEvents() const { return m_didSubscribeLiveEvents; }
    QSet<OnboardingShortcutKey> pressedKeys() const { return m_pressedKeys; }
    const OnboardingCaptureShortcuts& captureShortcuts() const { return m_captureShortcuts; }
    // The folder Orrilo watches now; empty when the application does not say.
    QString screenshotFolder() const;
    // The user's Desktop folder; empty when the application does not say.
    QString desktopFolder() const;
    // The name the folder-access row gives the folder Orrilo watches: none for the Desktop, of which
    // the row speaks in its own words.
    QString watchedFolderName() const;

    // Why the footer's button is greyed, for the user beside it; empty while it is not.
    QString primaryActionHint() const;

    // The footer's button for the current step.
    FooterAction primaryAction();

    // The window appeared: subscribes once, may start the capture wait, reports the step.
    void appear();
    void subscribeToLiveEventsIfNeeded();
    void beginFirstScreenshotListeningIfNeeded();
    // Turning a row on asks for its permission and shows it on only when the request was taken up;
    // turning it off only changes what it shows.
    void toggleScreenRecordingPreview();
    void toggleDesktopFolderPreview();
    // Keyboard feedback, on the first-screenshot step only: the modifiers held, and a flash of a
    // shortcut's own key when it is typed (keys the desktop takes for itself never arrive).
    void handleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void handleFlagsChanged(Qt::KeyboardModifiers modifiers);
    void updatePressedModifierKeys(Qt::KeyboardModifiers modifiers);
    void flashPressedDigit(OnboardingShortcutKey key);
    // Applies a live event at once.
    void apply(const OnboardingLiveEvent& event);
    // Applies a live event reported from any thread on this object's thread, in the order the
    // events came.
    void receive(const OnboardingLiveEvent& event);

signals:
    // Any value above changed.
    void changed();
    void stepChanged(OrriloOnboardingStep step);
    void firstScreenshotStateChanged(FirstScreenshotState state);
    // The window shows this step: once it appeared, and after every change.
    void stepShown(OrriloOnboardingStep step);
    // The last step waits for a screenshot.
    void captureListeningBegan();
    // The window appeared for the first time: live events are welcome through `receive` now.
    void liveEventsSubscribed();
    void completed(OnboardingCompletionAction action);

private:
    void setStep(OrriloOnboardingStep step);
    void setFirstScreenshotState(FirstScreenshotState state);
    void setPressed(OnboardingShortcutKey key, bool pressed);
    void performPrimaryAction();
    static void toggle(std::optional<bool>& override, bool current, const std::function<bool()>& request);

    Requests m_requests;
    OrriloOnboardingStep m_step;
    bool m_screenRecordingGranted = false;
    bool m_desktopFolderGranted = false;
    std::optional<bool> m_screenRecordingPreviewOverride;
    std::optional<bool> m_desktopFolderPreviewOverride;
    FirstScreenshotState m_firstScreenshotState = FirstScreenshotState::idle;
    bool m_didSubscribeLiveEvents = false;
    QSet<OnboardingShortcutKey> m_pressedKeys;
    OnboardingCaptureShortcuts m_captureShortcuts;
};
