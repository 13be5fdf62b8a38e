#include "AppDelegate.h"

#include "OrriloReleaseTestDiagnostics.h"

void AppDelegate::syncFirstRunDiagnostics()
{
    const QString onboardingState = toRawValue(m_onboardingState);
    const std::optional<QString> step =
        m_onboardingCurrentStep ? std::optional<QString>(toRawValue(*m_onboardingCurrentStep)) : std::nullopt;
    const bool installPromptVisible = m_isInstallPromptVisible;
    const bool floatingThumbnailDisabledRequested =
        m_defaults.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.requested"));
    m_releaseTestDiagnostics.update([&](OrriloReleaseTestState& state) {
        state.onboardingState = onboardingState;
        state.onboardingCurrentStep = step;
        state.installPromptVisible = installPromptVisible;
        state.floatingThumbnailDisabledRequested = floatingThumbnailDisabledRequested;
    });
}

void AppDelegate::ingestSeededReleaseTestScreenshotsIfNeeded() {}

void AppDelegate::processReleaseTestLaunchArgumentsIfNeeded() {}

void AppDelegate::registerReleaseTestNotificationsIfNeeded() {}

void AppDelegate::startReleaseTestRequestPollingIfNeeded() {}

void AppDelegate::syncReleaseTestState(const std::optional<OnboardingPermissionState>&) {}

void AppDelegate::processPendingReleaseTestRequest() {}

void AppDelegate::unregisterReleaseTestNotifications() { m_releaseTestNotificationObserver = false; }
