#include "App/AppDelegate.h"

#include "App/ApplicationsInstallPrompt.h"
#include "App/InteractiveScreenshotLauncher.h"
#include "App/IslandHotKey.h"
#include "App/IslandShowAfterScreenshot.h"
#include "App/NewScreenshotIntake.h"
#include "App/OnboardingCoordinator.h"
#include "App/ReleaseTestHooks.h"
#include "App/StatusBarController.h"
#include "Models/AppSettings.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/ApplicationActivation.h"
#include "OrriloPlatform/Desktop/GnomeColorScheme.h"
#include "OrriloPlatform/Desktop/InteractiveCapture.h"
#include "OrriloPlatform/Desktop/KdeColorScheme.h"
#include "OrriloPlatform/Desktop/ScreenshotKeyBindings.h"
#include "OrriloPlatform/Desktop/UserDirectories.h"
#include "OrriloPlatform/Desktop/XSettings.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/PathWatch.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "OrriloPlatform/Runtime/ProcessArguments.h"
#include "OrriloPlatform/Runtime/ProcessMemory.h"
#include "OrriloPlatform/Runtime/ProcessStartTime.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Windows/OpenPanel.h"
#include "OrriloPlatform/Windows/StatusItem.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/FirstRunExperience.h"
#include "Services/OnboardingPermissionService.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotLocationResolver.h"
#include "Services/ScreenshotStore.h"
#include "Services/ScreenshotThumbnailPreference.h"
#include "Services/ScreenshotWatcher.h"
#include "Services/UpdaterController.h"
#include "UI/Common/SharePickerPresenter.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Island/IslandOverlayController.h"
#include "UI/Island/IslandPanel.h"
#include "UI/Island/IslandWarmUp.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/AppDisplayName.h"
#include "Utilities/AppPaths.h"
#include "Utilities/AppVersion.h"
#include "Utilities/FilePaths.h"
#include "Utilities/ImageFileTypes.h"
#include "Utilities/ProductIdentifiers.h"
#include "Utilities/ScreenUtilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

namespace {

// Long enough for the launch's own work (the status item, the watcher's first scan, the onboarding)
// to be done, short enough to come before a user's first screenshot.
constexpr int islandWarmUpDelayMilliseconds = 500;
// How long the launch waits for a tray to show the status item's icon before it goes on.
constexpr int statusItemWaitMilliseconds = 250;

} // namespace

AppDelegate::AppDelegate(OrriloReleaseTestConfiguration configuration,
                         OrriloReleaseTestDiagnostics& releaseTestDiagnostics, AnalyticsTracker& analyticsTracker,
                         ScreenshotEditorManager& editorManager, QuickLookPreviewController& quickLookPreviewController,
                         QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)),
      m_desktopEnvironment(detectDesktopEnvironment(QProcessEnvironment::systemEnvironment())),
      m_screenshotSaveLocation(ScreenshotSaveLocation::systemEnvironment(QProcessEnvironment::systemEnvironment())),
      m_defaults(AppDefaults::of(m_configuration)), m_releaseTestDiagnostics(releaseTestDiagnostics),
      m_analyticsTracker(analyticsTracker), m_editorManager(editorManager),
      m_quickLookPreviewController(quickLookPreviewController)
{
    // One appearance for every window that follows the desktop's look: the island, the status-bar
    // popovers and the editors.
    // The desktop's XSETTINGS tell the dark theme of desktops whose portal states no preference;
    // KDE's colour scheme, which Qt reads only at start, is followed as the user changes it.
    auto* desktopSettings = new XSettings(this);
    auto* colorScheme =
        m_desktopEnvironment == DesktopEnvironment::kde
            ? new KdeColorScheme(KdeColorScheme::standardConfigFolders(), QDBusConnection::sessionBus(), this)
            : nullptr;
    // GNOME's Dark style, which GNOME Flashback and Cinnamon set without a portal to pass it on.
    auto* gnomeColorScheme =
        new GnomeColorScheme(DconfDatabase::userDatabasePath(), QDBusConnection::sessionBus(), this);
    m_appearance = new Appearance(QDBusConnection::sessionBus(), desktopSettings, colorScheme, gnomeColorScheme,
                                  Appearance::PortalFollowing::whenAsked, this);
    m_editorManager.followAppearance(*m_appearance);
    m_islandHotKey = new IslandHotKey(this);
    connect(m_islandHotKey, &IslandHotKey::pressed, this, &AppDelegate::openIslandToolFromShortcut);
    m_interactiveCapture = new InteractiveCapture({}, QDBusConnection::sessionBus(), this);
    m_interactiveScreenshotLauncher = std::make_unique<InteractiveScreenshotLauncher>(*m_interactiveCapture);
    // The coordinator is a child of the delegate: its callbacks cannot outlive it.
    OnboardingCoordinator::Dependencies onboarding{
        m_defaults,
        [this]() -> AppSettings& { return settings(); },
        m_releaseTestDiagnostics,
        [this](AnalyticsEventName event, const QMap<QString, QString>& metadata) {
            m_analyticsTracker.track(event, metadata);
        },
        [this] {
            if (m_watcher)
                m_watcher->restartWatcher(true);
        },
        [this] { return screenshotFolder(); },
        [this](const std::optional<OnboardingPermissionState>& permissions) { syncReleaseTestState(permissions); },
    };
    onboarding.captureShortcuts = [desktop = m_desktopEnvironment] {
        const ScreenshotKeyBindings keys = ScreenshotKeyBindings::current(desktop);
        return OnboardingCaptureShortcuts{keys.fullScreen, keys.area};
    };
    m_onboarding = new OnboardingCoordinator(std::move(onboarding), OnboardingProgressState::pending, this);
}

AppDelegate::~AppDelegate() = default;

QString AppDelegate::screenshotFolder() { return resolveScreenshotFolder().path; }

ScreenshotFolder AppDelegate::resolveScreenshotFolder()
{
    const ScreenshotFolder folder =
        ScreenshotLocationResolver::resolve(settings(), m_configuration, m_screenshotSaveLocation);
    if (m_screenshotSettingsWatch)
        m_screenshotSettingsWatch->setPaths(ScreenshotLocationResolver::settingsPaths(m_screenshotSaveLocation));
    return folder;
}

void AppDelegate::followScreenshotSettings(const QStringList& changedPaths)
{
    if (!m_watcher)
        return;
    m_watcher->checkForLocationChanges();
    m_releaseTestDiagnostics.record(QStringLiteral("screenshot_folder_settings_changed"),
                                    {{QStringLiteral("paths"), changedPaths.join(QLatin1Char('\n'))},
                                     {QStringLiteral("folder"), screenshotFolder()}});
}

AppSettings& AppDelegate::settings()
{
    if (!m_settings)
        m_settings = &AppSettings::shared();
    return *m_settings;
}

ScreenshotStore& AppDelegate::store()
{
    if (!m_store) {
        m_store = new ScreenshotStore(
            settings(), m_releaseTestDiagnostics, m_analyticsTracker,
            AppPaths::appSupportDirectoryURL(
                m_configuration, AppPaths::userDataFolder(OrriloReleaseTestConfiguration::processEnvironment())),
            this);
        connect(m_store, &ScreenshotStore::sharePickerRequested, this,
                [](const QStringList& fileURLs) { SharePickerPresenter::present(fileURLs); });
        // A screenshot renamed in the editor stays the same library item under its new name.
        connect(&m_editorManager, &ScreenshotEditorManager::screenshotRenamed, m_store,
                &ScreenshotStore::followRenamedScreenshot);
    }
    return *m_store;
}

IslandOverlayController& AppDelegate::overlayController()
{
    if (!m_overlayController) {
        // A child of the delegate: its folder lookup cannot outlive it.
        m_overlayController = new IslandOverlayController(
            settings(), store(), m_editorManager, m_quickLookPreviewController, *m_appearance,
            [this] { return screenshotFolder(); }, this, {},
            [onboarding = QPointer(m_onboarding)] { return onboarding && onboarding->onboardingHoldsKeyboard(); });
        connect(m_overlayController, &IslandOverlayController::folderAccessRequested, this,
                &AppDelegate::onRequestFolderAccess);
    }
    return *m_overlayController;
}

NewScreenshotIntake& AppDelegate::screenshotIntake()
{
    if (!m_screenshotIntake) {
        m_screenshotIntake =
            new NewScreenshotIntake(store(), m_releaseTestDiagnostics, m_analyticsTracker, m_defaults, this);
        // The island's first show waits a moment for the new screenshot's picture.
        m_islandShowAfterScreenshot = new IslandShowAfterScreenshot(
            store(), [this] { return m_overlayController && m_overlayController->panel().isVisible(); },
            [this](std::optional<quint32> displayID) { overlayController().show(displayID); }, this);
        connect(m_screenshotIntake, &NewScreenshotIntake::islandRequested, m_islandShowAfterScreenshot,
                &IslandShowAfterScreenshot::request);
        connect(m_screenshotIntake, &NewScreenshotIntake::screenshotAdded, m_onboarding,
                &OnboardingCoordinator::handleCapture);
        connect(m_screenshotIntake, &NewScreenshotIntake::reportsHandled, this,
                [this] { syncReleaseTestState(std::nullopt); });
    }
    return *m_screenshotIntake;
}

ReleaseTestHooks& AppDelegate::releaseTestHooks()
{
    if (!m_releaseTestHooks) {
        m_releaseTestHooks =
            new ReleaseTestHooks(m_configuration, m_releaseTestDiagnostics, store(), screenshotIntake(), this);
        connect(m_releaseTestHooks, &ReleaseTestHooks::updateCheckRequested, this, &AppDelegate::requestUpdateCheck);
    }
    return *m_releaseTestHooks;
}

UpdaterController& AppDelegate::updaterController()
{
    // Created at the first update request, so the updater does not start before then.
    if (!m_updaterController)
        m_updaterController = new UpdaterController(m_releaseTestDiagnostics, m_analyticsTracker, {}, this);
    return *m_updaterController;
}

void AppDelegate::requestUpdateCheck() { updaterController().checkForUpdates(); }

bool AppDelegate::handleApplicationsInstallPromptIfNeeded()
{
    const MainBundle& bundle = MainBundle::main();
    // The prompt lives only within this call.
    ApplicationsInstallPrompt::Environment environment;
    environment.bundlePath = bundle.bundlePath();
    environment.executableName = bundle.executableName();
    environment.isInstalledInApplications =
        FirstRunExperience::isInstalledInApplications(bundle.bundlePath(), QDir::homePath(), QDir::rootPath());
    environment.installDestinations =
        FirstRunExperience::preferredInstallDestinations(bundle.bundlePath(), QDir::homePath(), QDir::rootPath());
    environment.harnessEnabled = m_configuration.isEnabled();
    environment.harnessEnablesPrompt = m_configuration.enableInstallPrompt();
    environment.appName = [] { return AppDisplayName::current(); };
    environment.setPromptVisible = [this](bool visible) {
        // A window before the launch is done: it follows the desktop's look as every other one.
        if (visible)
            m_appearance->followDesktopPortal();
        m_isInstallPromptVisible = visible;
        syncFirstRunDiagnostics();
    };
    environment.terminate = [] { QCoreApplication::quit(); };
    ApplicationsInstallPrompt prompt(std::move(environment), m_releaseTestDiagnostics, m_analyticsTracker);
    return prompt.handleApplicationsInstallPromptIfNeeded();
}

void AppDelegate::applicationDidFinishLaunching()
{
    ApplicationActivation::setAccessoryPolicy();

    const QString version = AppVersion::current();
    m_releaseTestDiagnostics.update([&](OrriloReleaseTestState& state) {
        state.appVersion = version;
        state.launchedAt = QDateTime::currentDateTimeUtc();
    });
    m_releaseTestDiagnostics.record(QStringLiteral("app_launched"),
                                    {{QStringLiteral("arguments"), ProcessArguments::all().join(QLatin1Char(' '))}});
    m_analyticsTracker.track(AnalyticsEventName::appLaunched, {{QStringLiteral("appVersion"), version}});

    m_onboarding->setOnboardingState(FirstRunExperience::resolveProgressState(m_defaults));
    syncFirstRunDiagnostics();
    bootstrapStatusBarIfNeeded();
    if (!handleApplicationsInstallPromptIfNeeded())
        finishInitialLaunchOnceStatusItemShows();
}

void AppDelegate::finishInitialLaunchOnceStatusItemShows()
{
    StatusItem* item = m_statusBarController->statusItem();
    if (!item->isIconPending()) {
        finishInitialLaunch();
        return;
    }
    // The icon first: the rest of the launch would keep the GUI thread from drawing it while the
    // tray takes it in. A tray that never does holds the launch back no longer than a moment.
    connect(item, &StatusItem::iconDrawn, this, &AppDelegate::finishInitialLaunch, Qt::SingleShotConnection);
    QTimer::singleShot(statusItemWaitMilliseconds, this, &AppDelegate::finishInitialLaunch);
}

void AppDelegate::finishInitialLaunch()
{
    if (m_hasCompletedInitialLaunch)
        return;
    m_hasCompletedInitialLaunch = true;
    // The icon shows: the posts held since the start go out, and the desktop portal is asked for
    // its appearance settings.
    m_analyticsTracker.releasePosts();
    m_appearance->followDesktopPortal();

    ScreenshotThumbnailPreference::restoreSystemDefaultIfManaged(m_defaults);
    ScreenshotThumbnailPreference::applyRequestedLaunchState(m_defaults);
    syncFirstRunDiagnostics();
    bootstrapStatusBarIfNeeded();
    ReleaseTestHooks& hooks = releaseTestHooks();
    hooks.ingestSeededReleaseTestScreenshotsIfNeeded();

    // Children of the delegate, asking on the GUI thread.
    m_screenshotSettingsWatch = new PathWatch(this);
    m_watcher = new ScreenshotWatcher(
        settings(), m_configuration, UserDirectories::path(UserDirectories::Kind::pictures),
        [this] { return resolveScreenshotFolder(); }, this, &ScreenshotWatcher::existingImageFiles,
        ScreenshotWatcherTiming{ProcessStartTime::current()});
    connect(m_screenshotSettingsWatch, &PathWatch::changed, this, &AppDelegate::followScreenshotSettings);
    connect(m_watcher, &ScreenshotWatcher::onNewScreenshot, &screenshotIntake(),
            &NewScreenshotIntake::handleNewScreenshot);
    // Another program wrote a screenshot again: the same item, with the picture the file now holds.
    // A new file under a name the library holds no item of is a new file, looked at as one.
    connect(m_watcher, &ScreenshotWatcher::onScreenshotRewritten, this, [this](const QString& path, bool replaced) {
        if (!store().refreshRewrittenScreenshot(path) && replaced)
            m_watcher->examineAsNew(path);
        m_quickLookPreviewController.reloadIfShowing(path);
    });
    // Another program renamed a screenshot within the folder: the same item under its new name. A
    // file of no item is looked at as a new one under its new name.
    connect(m_watcher, &ScreenshotWatcher::onScreenshotRenamed, this, [this](const QString& from, const QString& to) {
        if (!store().followRenamedScreenshot(from, to))
            m_watcher->examineAsNew(to);
    });
    // A rename made by Orrilo itself brings no new screenshot.
    connect(&store(), &ScreenshotStore::fileWillMove, m_watcher, &ScreenshotWatcher::markPathKnown);
    connect(&m_editorManager, &ScreenshotEditorManager::fileWillMove, m_watcher, &ScreenshotWatcher::markPathKnown);
    m_watcher->restartWatcher(false);
    m_watcher->startPollingForLocationChanges();
    m_watcher->scanDirectoryForNewScreenshots();

    hooks.processReleaseTestLaunchArgumentsIfNeeded();
    startMaintenanceTimer();
    registerIslandOpenHotKey();
    hooks.registerReleaseTestNotificationsIfNeeded();
    hooks.startReleaseTestRequestPollingIfNeeded();
    showOnboarding(false);
    syncReleaseTestState(std::nullopt);
    hooks.processPendingReleaseTestRequest();
    QTimer::singleShot(islandWarmUpDelayMilliseconds, this, &AppDelegate::warmUpIsland);
}

void AppDelegate::warmUpIsland()
{
    // The first screenshot would otherwise load what the watcher's checks use, and build the island's
    // controller, views, fonts and glass, while the user waits for it. Unless a screenshot came first
    // or the island is off, they are built now, each step in a turn of its own so the interface
    // never waits for more than one.
    if (m_watcher)
        m_watcher->prepareFirstCheck();
    if (m_overlayController || !settings().islandEnabled())
        return;
    // The first screenshot's thumbnail and preview are read off the GUI thread: the readers'
    // plugins load there now, before it needs them.
    QThreadPool::globalInstance()->start([] { ImageLoader::prepareDecoders(); });
    IslandWarmUp::warm(store(), settings(), m_appearance->isDark());
    QMetaObject::invokeMethod(
        this,
        [this] {
            overlayController().prepareFirstShow();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The first preview of a screenshot would draw its window for the first time.
                    m_quickLookPreviewController.preparePanel();
                    // What the steps left on the heaps goes back to the system.
                    QMetaObject::invokeMethod(
                        this, [] { ProcessMemory::releaseFreedMemory(); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void AppDelegate::startMaintenanceTimer()
{
    auto* timer = new QTimer(this);
    timer->setInterval(30'000);
    connect(timer, &QTimer::timeout, this, [this] {
        // The sweep runs in a later turn of the event loop, as a task of its own.
        QMetaObject::invokeMethod(
            this, [this] { store().removeMissingFiles(); }, Qt::QueuedConnection);
    });
    timer->start();
    m_maintenanceTimer = timer;
}

void AppDelegate::bootstrapStatusBarIfNeeded()
{
    if (m_statusBarController)
        return;
    StatusBarController::Environment environment{
        AppDisplayName::current(),
        MainBundle::main().bundleIdentifier(),
        ProductIdentifiers::releaseBundleIdentifier(),
        m_defaults,
        [this] { return screenshotFolder(); },
        [this] { return m_appearance->isDark(); },
    };
    environment.increaseContrast = [this] { return m_appearance->increaseContrast(); };
    // A child of the delegate: it cannot call these back once the delegate is gone.
    m_statusBarController = new StatusBarController(settings(), std::move(environment), this);
    StatusBarController* statusBar = m_statusBarController;
    connect(statusBar, &StatusBarController::screenshotRequested, this, &AppDelegate::triggerInteractiveScreenshot);
    connect(statusBar, &StatusBarController::islandToolRequested, this, &AppDelegate::openIslandToolFromMenu);
    connect(statusBar, &StatusBarController::editorRequested, this, &AppDelegate::openEditorFromMenu);
    connect(statusBar, &StatusBarController::refreshLocationRequested, this, [this] {
        if (m_watcher)
            m_watcher->restartWatcher(true);
    });
    connect(statusBar, &StatusBarController::updateCheckRequested, this, &AppDelegate::requestUpdateCheck);
    connect(statusBar, &StatusBarController::onboardingRequested, this, [this] { showOnboarding(true); });
    connect(statusBar, &StatusBarController::statusItemVisibilityChanged, this,
            &AppDelegate::onStatusItemVisibilityChanged);
    connect(statusBar, &StatusBarController::quitRequested, qApp, &QCoreApplication::quit);
    for (const auto change : {&Appearance::effectiveAppearanceChanged, &Appearance::accessibilityDisplayOptionsChanged})
        connect(m_appearance, change, statusBar, &StatusBarController::applyAppearance);
    statusBar->start();
}

void AppDelegate::onStatusItemVisibilityChanged(bool visible)
{
    if (visible == m_isStatusItemVisible)
        return;
    m_isStatusItemVisible = visible;
    m_releaseTestDiagnostics.update([visible](OrriloReleaseTestState& state) { state.statusItemVisible = visible; });
}

void AppDelegate::applicationWillTerminate()
{
    ScreenshotThumbnailPreference::restoreSystemDefaultIfManaged(m_defaults);
    if (m_screenshotSettingsWatch)
        disconnect(m_screenshotSettingsWatch, nullptr, this, nullptr);
    if (m_watcher)
        m_watcher->stop();
    if (m_maintenanceTimer)
        m_maintenanceTimer->stop();
    clearOnboardingLiveState();
    m_islandHotKey->unregisterIslandOpenHotKey();
    if (m_releaseTestHooks) {
        m_releaseTestHooks->unregisterReleaseTestNotifications();
        m_releaseTestHooks->stopReleaseTestRequestPolling();
    }
}

void AppDelegate::onRequestFolderAccess()
{
    const QString folder = screenshotFolder();
    // Listing the folder is what asks for access where the system guards it; the outcome is not used.
    const QFileInfo info(folder);
    if (info.exists() && info.isDir() && info.isReadable())
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_onboarding->permissionService().openFilesAndFoldersSettings();
    if (m_watcher)
        m_watcher->restartWatcher(true);
    publishCurrentOnboardingPermissionState(true);
}

OnboardingProgressState AppDelegate::onboardingState() const { return m_onboarding->onboardingState(); }

void AppDelegate::showOnboarding(bool force) { m_onboarding->showOnboarding(force); }

void AppDelegate::clearOnboardingLiveState() { m_onboarding->clearOnboardingLiveState(); }

void AppDelegate::publishCurrentOnboardingPermissionState(bool force)
{
    m_onboarding->publishCurrentOnboardingPermissionState(force);
}

void AppDelegate::handleNewScreenshot(const QString& path, std::optional<quint32> displayID)
{
    screenshotIntake().handleNewScreenshot(path, displayID);
}

std::optional<quint32> AppDelegate::islandToolDisplayID()
{
    const auto selected = store().selectedItem();
    if (selected && selected->sourceDisplayID)
        return selected->sourceDisplayID;
    return ScreenUtilities::displayID(ScreenUtilities::activeScreen());
}

void AppDelegate::openIslandToolFromMenu() { overlayController().show(islandToolDisplayID()); }

void AppDelegate::registerIslandOpenHotKey() { m_islandHotKey->registerIslandOpenHotKey(); }

bool AppDelegate::isIslandHotKeyRegistered() const { return m_islandHotKey->isRegistered(); }

void AppDelegate::openIslandToolFromShortcut()
{
    IslandOverlayController& island = overlayController();
    if (island.panel().isVisible())
        island.hide(true, IslandOverlayController::hideDuration, true);
    else
        island.show(islandToolDisplayID());
}

void AppDelegate::triggerInteractiveScreenshot()
{
    const InteractiveScreenshotTriggerMode mode =
        m_interactiveScreenshotLauncher->triggerInteractiveScreenshot(screenshotFolder());
    m_lastInteractiveScreenshotTrigger = mode;
    m_releaseTestDiagnostics.update(
        [mode](OrriloReleaseTestState& state) { state.lastInteractiveScreenshotTrigger = toRawValue(mode); });
}

void AppDelegate::openEditorFromMenu(const std::optional<QString>& fileURL)
{
    if (fileURL) {
        openEditor(*fileURL);
        return;
    }
    if (!store().items().isEmpty()) {
        openEditor(store().items().first().fileURL);
        return;
    }
    if (const auto chosen = promptForEditorImage())
        openEditor(*chosen);
}

void AppDelegate::openEditor(const QString& fileURL)
{
    const QString path = FilePaths::standardized(fileURL);
    const auto attributes = FileAttributes::read(path);
    // Only a file: a folder named like an image opens nothing.
    if (!attributes || !QFileInfo(path).isFile() || !ImageFileTypes::isImagePath(path))
        return;
    m_editorManager.open(path, this, [this](const QString& savedURL) {
        // In a later turn: the editor is still in the middle of its save.
        QMetaObject::invokeMethod(
            this,
            [this, savedURL] {
                store().refreshEditedScreenshot(savedURL);
                m_releaseTestDiagnostics.record(QStringLiteral("editor_saved"), {{QStringLiteral("path"), savedURL}});
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> AppDelegate::promptForEditorImage()
{
    OpenPanel::Request request;
    request.title = QStringLiteral("Open Image in Editor");
    request.prompt = QStringLiteral("Open");
    request.allowedExtensions = ImageFileTypes::extensions();
    request.startFolder = QDir::homePath() + QStringLiteral("/Desktop");
    return OpenPanel::run(request);
}

AppDelegate::FirstRunFields AppDelegate::firstRunFields() const
{
    const std::optional<OrriloOnboardingStep> step = m_onboarding->onboardingCurrentStep();
    return FirstRunFields{
        toRawValue(m_onboarding->onboardingState()),
        step ? std::optional<QString>(toRawValue(*step)) : std::nullopt,
        m_isInstallPromptVisible,
        SettingsTable::disableFloatingThumbnailRequested.isSet(m_defaults),
    };
}

void AppDelegate::FirstRunFields::writeInto(OrriloReleaseTestState& state) const
{
    state.onboardingState = onboardingState;
    state.onboardingCurrentStep = onboardingCurrentStep;
    state.installPromptVisible = installPromptVisible;
    state.floatingThumbnailDisabledRequested = floatingThumbnailDisabledRequested;
}

void AppDelegate::syncFirstRunDiagnostics()
{
    const FirstRunFields fields = firstRunFields();
    m_releaseTestDiagnostics.update([&](OrriloReleaseTestState& state) { fields.writeInto(state); });
}

void AppDelegate::syncReleaseTestState(const std::optional<OnboardingPermissionState>& permissionState)
{
    const OnboardingPermissionState permissions =
        permissionState ? *permissionState : OnboardingPermissionService::currentState(screenshotFolder());
    const ScreenshotStore& library = store();
    const qint64 count = library.items().size();
    const std::optional<QString> latest =
        library.items().isEmpty() ? std::nullopt : std::optional<QString>(library.items().first().fileURL);
    const auto selected = library.selectedItem();
    const std::optional<QString> selectedPath = selected ? std::optional<QString>(selected->fileURL) : std::nullopt;
    const QString version = AppVersion::current();
    const bool onboardingVisible = m_onboarding->onboardingController() != nullptr;
    const FirstRunFields fields = firstRunFields();
    const bool statusItemVisible = m_isStatusItemVisible;
    const std::optional<QString> trigger = m_lastInteractiveScreenshotTrigger
                                               ? std::optional<QString>(toRawValue(*m_lastInteractiveScreenshotTrigger))
                                               : std::nullopt;
    m_releaseTestDiagnostics.update([&](OrriloReleaseTestState& state) {
        state.appVersion = version;
        state.onboardingVisible = onboardingVisible;
        fields.writeInto(state);
        state.screenshotCount = count;
        state.latestScreenshotPath = latest;
        state.selectedScreenshotPath = selectedPath;
        state.statusItemVisible = statusItemVisible;
        state.lastInteractiveScreenshotTrigger = trigger;
        state.permissionState = {permissions.screenRecordingGranted, permissions.desktopFolderReadable};
    });
}
