/*
 * Starts and resets the onboarding session. showOnboarding runs only for a pending onboarding
 * unless forced. It clears any live state from a previous session, resets the recovery result to
 * "notAttempted" and works out the first step. clearOnboardingLiveState stops and releases both
 * onboarding timers and drops the live-event subscriber. It also resets the capture, session and
 * step flags so the next session starts from nothing.
 */
#include "App/AppDelegate.h"

#include "Services/FirstRunExperience.h"

void AppDelegate::showOnboarding(bool force)
{
    // Without force, only the pending state gets past this check, so finished or skipped
    // onboarding is not shown again.
    if (!force && m_onboardingState != OnboardingProgressState::pending)
        return;
    clearOnboardingLiveState();
    m_onboardingScreenshotRecoveryResultName = QStringLiteral("notAttempted");
    // The onboarding window itself is not part of this build yet: nothing is shown or reported.
    [[maybe_unused]] const OrriloOnboardingStep firstStep =
        FirstRunExperience::initialOnboardingStep(force, m_onboardingState, m_defaults);
}

void AppDelegate::clearOnboardingLiveState()
{
    // Each timer is stopped and then deleted later, and its pointer is nulled. A second call finds
    // null pointers and only resets the flags.
    if (m_onboardingPermissionMonitorTimer) {
        m_onboardingPermissionMonitorTimer->stop();
        m_onboardingPermissionMonitorTimer->deleteLater();
    }
    m_onboardingPermissionMonitorTimer = nullptr;
    if (m_onboardingCaptureTimeoutTask) {
        m_onboardingCaptureTimeoutTask->stop();
        m_onboardingCaptureTimeoutTask->deleteLater();
    }
    m_onboardingCaptureTimeoutTask = nullptr;
    m_onboardingLiveEventSubscriber = nullptr;
    m_onboardingAwaitingLiveCapture = false;
    m_isAutoOnboardingSession = false;
    m_shouldSeedOnboardingThumbnailDefault = false;
    m_onboardingCurrentStep.reset();
    m_lastOnboardingScreenRecordingState.reset();
    m_lastOnboardingDesktopFolderState.reset();
}

void AppDelegate::publishCurrentOnboardingPermissionState(bool) {}
