#pragma once

#include "App/InteractiveScreenshotTriggerMode.h"
#include "App/StatusBarController.h"
#include "Models/OnboardingLiveEvent.h"
#include "Models/OnboardingPermissionState.h"
#include "Models/OnboardingProgressState.h"
#include "Models/OrriloOnboardingStep.h"
#include "Services/OnboardingPermissionService.h"
#include "Services/ScreenshotWatcher.h"
#include "UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class Appearance;
class DispatchQueue;
class OrriloReleaseTestDiagnostics;
class IslandOverlayController;
class ScreenshotStore;
struct OrriloReleaseTestState;

// The composition root: creates the long-lived objects, wires their callbacks, runs the launch
// in two phases and stops everything in order at termination. Everything here runs on the GUI
// thread; callbacks handed to other components hold the delegate weakly.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate of this process (the last one created).
    static QPointer<AppDelegate> retainedInstance;

    // First launch phase; ends with the second one unless a relaunch of an installed copy is under way.
    void applicationDidFinishLaunching();
    // Second launch phase; runs at most once.
    void finishInitialLaunch();
    void applicationWillTerminate();
    void bootstrapStatusBarIfNeeded();

    AppSettings& settings();
    ScreenshotStore& store();
    IslandOverlayController& overlayController();

    // New screenshots and the island (each path once while it is being handled).
    void handleNewScreenshot(const QString& path, std::optional<quint32> displayID);
    void trackFirstScreenshotIfNeeded(const QString& path);
    void openIslandToolFromMenu();
    void openEditorFromMenu(const std::optional<QString>& fileURL);
    void openEditor(const QString& fileURL);
    std::optional<QString> promptForEditorImage();

    // Global hotkey and interactive capture.
    void registerIslandOpenHotKey();
    void triggerInteractiveScreenshot();

    // Move-to-Applications prompt; true when this instance is about to hand over to an installed copy.
    bool handleApplicationsInstallPromptIfNeeded();

    // Update checks.
    void requestUpdateCheck();

    // Onboarding.
    void showOnboarding(bool force);
    void clearOnboardingLiveState();
    void publishCurrentOnboardingPermissionState(bool force);

    // Release-test hooks.
    void syncFirstRunDiagnostics();
    void ingestSeededReleaseTestScreenshotsIfNeeded();
    void processReleaseTestLaunchArgumentsIfNeeded();
    void registerReleaseTestNotificationsIfNeeded();
    void startReleaseTestRequestPollingIfNeeded();
    void syncReleaseTestState(const std::optional<OnboardingPermissionState>& permissionState);
    void processPendingReleaseTestRequest();
    void unregisterReleaseTestNotifications();
    void scheduleNextReleaseTestRequestPoll();

    // State read by tests and by the release-test mirroring.
    OnboardingProgressState onboardingState() const { return m_onboardingState; }
    bool hasCompletedInitialLaunch() const { return m_hasCompletedInitialLaunch; }
    StatusBarController* statusBarController() const { return m_statusBarController; }
    ScreenshotWatcher* watcher() const { return m_watcher; }
    bool isMaintenanceTimerActive() const { return m_maintenanceTimer && m_maintenanceTimer->isActive(); }
    bool isReleaseTestRequestPollingActive() const { return m_isReleaseTestRequestPollingActive; }

private:
    // What the first-run copy writes into the release-test state.
    struct FirstRunFields
    {
        QString onboardingState;
        std::optional<QString> onboardingCurrentStep;
        bool installPromptVisible = false;
        bool floatingThumbnailDisabledRequested = false;

        void writeInto(OrriloReleaseTestState& state) const;
    };
    FirstRunFields firstRunFields() const;

    OnboardingProgressState decideOnboardingProgressState();
    void startMaintenanceTimer();
    void onStatusItemVisibilityChanged(bool visible);
    void unregisterIslandOpenHotKey();
    void handleNewScreenshotNow(const QString& path, std::optional<quint32> displayID);
    void onRequestFolderAccess();
    void runReleaseTestRequestPollTurn();
    OnboardingPermissionState measurePermissionState() const;

    UserDefaults m_defaults;
    const QString m_firstScreenshotTrackedKey = QStringLiteral("analytics.firstScreenshotTracked");
    AppSettings* m_settings = nullptr;
    Appearance* m_appearance = nullptr;
    const QString m_onboardingLegacyCompletedKey = QStringLiteral("onboarding.floatingThumbnail.v1.completed");
    const QString m_onboardingV2CompletedKey = QStringLiteral("onboarding.quick.v2.completed");
    const QString m_onboardingV2InstallMarkerKey = QStringLiteral("onboarding.quick.v2.installMarker");
    const QString m_onboardingV3InstallMarkerKey = QStringLiteral("onboarding.quick.v3.installMarker");
    OnboardingPermissionService m_onboardingPermissionService;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    ScreenshotStore* m_store = nullptr;
    IslandOverlayController* m_overlayController = nullptr;
    QPointer<StatusBarController> m_statusBarController;
    QPointer<ScreenshotWatcher> m_watcher;
    QPointer<QTimer> m_maintenanceTimer;
    QPointer<QObject> m_onboardingController;
    QPointer<QTimer> m_onboardingPermissionMonitorTimer;
    QPointer<QTimer> m_onboardingCaptureTimeoutTask;
    std::function<void(const OnboardingLiveEvent&)> m_onboardingLiveEventSubscriber;
    bool m_onboardingAwaitingLiveCapture = false;
    QSet<QString> m_inFlightScreenshotPaths;
    OnboardingProgressState m_onboardingState = OnboardingProgressState::pending;
    std::optional<OrriloOnboardingStep> m_onboardingCurrentStep;
    bool m_isAutoOnboardingSession = false;
    bool m_shouldSeedOnboardingThumbnailDefault = false;
    QString m_onboardingScreenshotRecoveryResultName = QStringLiteral("notAttempted");
    bool m_isInstallPromptVisible = false;
    bool m_hasCompletedInitialLaunch = false;
    std::optional<bool> m_lastOnboardingScreenRecordingState;
    std::optional<bool> m_lastOnboardingDesktopFolderState;
    bool m_isStatusItemVisible = false;
    std::optional<InteractiveScreenshotTriggerMode> m_lastInteractiveScreenshotTrigger;
    quint64 m_releaseTestNotificationObserver = 0;
    bool m_hasLoggedRequestRemovalFailure = false;
    std::unique_ptr<DispatchQueue> m_releaseTestRequestPollQueue;
    bool m_isReleaseTestRequestPollingActive = false;
};
