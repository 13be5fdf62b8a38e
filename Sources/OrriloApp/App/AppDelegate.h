#pragma once

#include "App/InteractiveScreenshotTriggerMode.h"
#include "App/StatusBarController.h"
#include "Models/OnboardingPermissionState.h"
#include "Models/OnboardingProgressState.h"
#include "Models/OrriloOnboardingStep.h"
#include "OrriloPlatform/Desktop/DesktopEnvironment.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotWatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class AnalyticsTracker;
class AppSettings;
class Appearance;
class InteractiveCapture;
class InteractiveScreenshotLauncher;
class IslandHotKey;
class IslandOverlayController;
class IslandShowAfterScreenshot;
class NewScreenshotIntake;
class OnboardingCoordinator;
class OrriloReleaseTestDiagnostics;
class PathWatch;
class QuickLookPreviewController;
class ReleaseTestHooks;
class ScreenshotEditorManager;
class ScreenshotStore;
class UpdaterController;
struct OrriloReleaseTestState;

// The composition root: holds the long-lived objects, creates the rest (several at first use) and
// hands each its collaborators, runs the launch in two phases and stops everything in order at
// termination. It also mirrors its own state into the release-test diagnostics. Everything here
// runs on the GUI thread; callbacks handed to other components hold the delegate weakly.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    AppDelegate(OrriloReleaseTestConfiguration configuration, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                AnalyticsTracker& analyticsTracker, ScreenshotEditorManager& editorManager,
                QuickLookPreviewController& quickLookPreviewController, QObject* parent = nullptr);
    ~AppDelegate() override;

    // First launch phase; ends with the second one unless a copy installed in Applications is
    // being started instead. The second phase waits for the status item's icon to show in an XEmbed
    // tray, briefly.
    void applicationDidFinishLaunching();
    // Second launch phase; runs at most once.
    void finishInitialLaunch();
    void applicationWillTerminate();
    void bootstrapStatusBarIfNeeded();

    // Created at first use.
    AppSettings& settings();
    ScreenshotStore& store();
    IslandOverlayController& overlayController();
    NewScreenshotIntake& screenshotIntake();
    ReleaseTestHooks& releaseTestHooks();
    UpdaterController& updaterController();

    // A new screenshot, handed to the intake.
    void handleNewScreenshot(const QString& path, std::optional<quint32> displayID);
    void openIslandToolFromMenu();
    void openEditorFromMenu(const std::optional<QString>& fileURL);
    void openEditor(const QString& fileURL);
    std::optional<QString> promptForEditorImage();

    // Move-to-Applications prompt; true when this instance is about to hand over to an installed copy.
    bool handleApplicationsInstallPromptIfNeeded();
    // An update check on the user's or the test driver's request.
    void requestUpdateCheck();
    // The global island shortcut and the capture command.
    void registerIslandOpenHotKey();
    void openIslandToolFromShortcut();
    void triggerInteractiveScreenshot();

    // The onboarding (its coordination is OnboardingCoordinator's).
    OnboardingCoordinator& onboarding() { return *m_onboarding; }
    void showOnboarding(bool force);
    void clearOnboardingLiveState();
    void publishCurrentOnboardingPermissionState(bool force);

    // The delegate's part of the release-test state.
    void syncFirstRunDiagnostics();
    void syncReleaseTestState(const std::optional<OnboardingPermissionState>& permissionState);

    // The folder screenshots are watched in, as the folder resolver finds it.
    QString screenshotFolder();

    // State read by tests.
    OnboardingProgressState onboardingState() const;
    bool hasCompletedInitialLaunch() const { return m_hasCompletedInitialLaunch; }
    StatusBarController* statusBarController() const { return m_statusBarController; }
    ScreenshotWatcher* watcher() const { return m_watcher; }
    bool isMaintenanceTimerActive() const { return m_maintenanceTimer && m_maintenanceTimer->isActive(); }
    bool isIslandHotKeyRegistered() const;
    std::optional<InteractiveScreenshotTriggerMode> lastInteractiveScreenshotTrigger() const
    {
        return m_lastInteractiveScreenshotTrigger;
    }

private:
    void finishInitialLaunchOnceStatusItemShows();
    // The display the island opens on from the menu or the shortcut: the selected screenshot's, else
    // the active screen's.
    std::optional<quint32> islandToolDisplayID();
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

    void startMaintenanceTimer();
    // The folder as the resolver finds it; the settings it read are watched from then on.
    ScreenshotFolder resolveScreenshotFolder();
    void followScreenshotSettings(const QStringList& changedPaths);
    // Builds what the island's first show needs, once the launch has settled.
    void warmUpIsland();
    void onStatusItemVisibilityChanged(bool visible);
    void onRequestFolderAccess();

    const OrriloReleaseTestConfiguration m_configuration;
    const DesktopEnvironment m_desktopEnvironment;
    // Where the desktop's screenshot tool saves; it re-reads the tools' settings only when they change.
    ScreenshotSaveLocation m_screenshotSaveLocation;
    UserDefaults m_defaults;
    AppSettings* m_settings = nullptr;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    AnalyticsTracker& m_analyticsTracker;
    ScreenshotEditorManager& m_editorManager;
    QuickLookPreviewController& m_quickLookPreviewController;
    ScreenshotStore* m_store = nullptr;
    Appearance* m_appearance = nullptr;
    IslandOverlayController* m_overlayController = nullptr;
    IslandHotKey* m_islandHotKey = nullptr;
    InteractiveCapture* m_interactiveCapture = nullptr;
    std::unique_ptr<InteractiveScreenshotLauncher> m_interactiveScreenshotLauncher;
    NewScreenshotIntake* m_screenshotIntake = nullptr;
    IslandShowAfterScreenshot* m_islandShowAfterScreenshot = nullptr;
    ReleaseTestHooks* m_releaseTestHooks = nullptr;
    UpdaterController* m_updaterController = nullptr;
    QPointer<StatusBarController> m_statusBarController;
    QPointer<ScreenshotWatcher> m_watcher;
    // The settings files and folders the folder resolver reads: a change re-resolves at once, the
    // watcher's location poll stays as the backstop.
    PathWatch* m_screenshotSettingsWatch = nullptr;
    QPointer<QTimer> m_maintenanceTimer;
    OnboardingCoordinator* m_onboarding;
    // What the release-test state reports of the install prompt and the capture command.
    bool m_isInstallPromptVisible = false;
    bool m_hasCompletedInitialLaunch = false;
    bool m_isStatusItemVisible = false;
    std::optional<InteractiveScreenshotTriggerMode> m_lastInteractiveScreenshotTrigger;
};
