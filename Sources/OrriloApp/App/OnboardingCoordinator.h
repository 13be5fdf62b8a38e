#pragma once

#include "Models/AnalyticsEventName.h"
#include "Models/OnboardingCaptureShortcuts.h"
#include "Models/OnboardingCompletionAction.h"
#include "Models/OnboardingLiveEvent.h"
#include "Models/OnboardingPermissionState.h"
#include "Models/OnboardingProgressState.h"
#include "Models/OrriloOnboardingStep.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "Services/OnboardingPermissionService.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AppSettings;
class FloatingThumbnailOnboardingController;
class OrriloReleaseTestDiagnostics;
class QTimer;

// The application's side of the onboarding: decides whether it opens by itself, opens it (or
// opens it again on request), answers its requests for permissions, polls the permissions once a
// second and reports changes to the open onboarding, waits 45 s for the first screenshot, hands
// detected screenshots on, and completes it (island on, completion keys written, events recorded
// and reported). GUI thread only.
class OnboardingCoordinator : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        // The application's defaults, where the "onboarding." keys live.
        UserDefaults defaults;
        std::function<AppSettings&()> settings;
        OrriloReleaseTestDiagnostics& diagnostics;
        std::function<void(AnalyticsEventName, const QMap<QString, QString>&)> track;
        // Restarts the folder watcher when there is one.
        std::function<void()> restartWatcher;
        // The folder screenshots are watched in: the permission probe and the folder-access row
        // speak of it.
        std::function<QString()> screenshotFolder;
        // Copies the application's state into the release-test state, with the permissions just
        // measured, or measuring them itself when given none.
        std::function<void(const std::optional<OnboardingPermissionState>&)> syncReleaseTestState;
        int permissionPollMilliseconds = 1000;
        int captureWaitMilliseconds = 45000;
        // The keys that take screenshots on this desktop, read when an onboarding opens.
        std::function<OnboardingCaptureShortcuts()> captureShortcuts = {};
    };

    OnboardingCoordinator(Dependencies dependencies, OnboardingProgressState onboardingState,
                          QObject* parent = nullptr);
    ~OnboardingCoordinator() override;

    // What the release-test state mirrors.
    OnboardingProgressState onboardingState() const { return m_onboardingState; }
    // The launch's decision.
    void setOnboardingState(OnboardingProgressState state) { m_onboardingState = state; }
    std::optional<OrriloOnboardingStep> onboardingCurrentStep() const { return m_onboardingCurrentStep; }
    FloatingThumbnailOnboardingController* onboardingController() const;
    bool isAwaitingLiveCapture() const { return m_onboardingAwaitingLiveCapture; }
    bool isAutoOnboardingSession() const { return m_isAutoOnboardingSession; }
    bool isPermissionMonitorRunning() const;
    // Whether the open onboarding's window holds the keyboard.
    bool onboardingHoldsKeyboard() const;
    const OnboardingPermissionService& permissionService() const { return m_onboardingPermissionService; }

    // `force`: the user asked for it (it then starts at the welcome step and stores no resume step).
    void showOnboarding(bool force);
    // Stops the poll, the capture wait and the live events; the window stays as it is.
    void clearOnboardingLiveState();
    void startOnboardingPermissionMonitoring();
    // Measures both permissions, sends each that is new, changed or forced, and mirrors them.
    void publishCurrentOnboardingPermissionState(bool force);
    // Each answers whether the request was taken up: access is in effect, or a settings program
    // opened in front of the onboarding (which then steps back behind it).
    bool requestOnboardingScreenRecordingAccess();
    bool requestOnboardingDesktopFolderAccess();
    void beginOnboardingCaptureDetection();
    void completeOnboarding(OnboardingCompletionAction action);
    void markOnboardingCompleted();
    // A new screenshot was handled: an open onboarding hears of it, and no longer waits.
    void handleCapture(const QString& path);

signals:
    // Each live event as it is sent to the open onboarding.
    void liveEventSent(const OnboardingLiveEvent& event);

private:
    void send(const OnboardingLiveEvent& event);
    QString screenshotFolder() const;
    void onStepChanged(OrriloOnboardingStep step);
    void bringWindowFront();
    void sendWindowBack();
    void cancelCaptureWait();

    Dependencies m_dependencies;
    OnboardingPermissionService m_onboardingPermissionService;
    QPointer<FloatingThumbnailOnboardingController> m_onboardingController;
    QPointer<QTimer> m_onboardingPermissionMonitorTimer;
    QPointer<QTimer> m_onboardingCaptureTimeoutTask;
    // The open onboarding's subscription to `liveEventSent`.
    QMetaObject::Connection m_liveEventSubscription;
    bool m_onboardingAwaitingLiveCapture = false;
    OnboardingProgressState m_onboardingState;
    std::optional<OrriloOnboardingStep> m_onboardingCurrentStep;
    bool m_isAutoOnboardingSession = false;
    bool m_shouldSeedOnboardingThumbnailDefault = false;
    std::optional<bool> m_lastOnboardingScreenRecordingState;
    std::optional<bool> m_lastOnboardingDesktopFolderState;
};
