#include "App/AppDelegate.h"

#include "App/StatusBarController.h"
#include "Appearance.h"
#include "ApplicationActivation.h"
#include "DispatchQueue.h"
#include "Models/AppSettings.h"
#include "OrriloReleaseTestDiagnostics.h"
#include "ProcessArguments.h"
#include "Services/AnalyticsTracker.h"
#include "Services/FirstRunExperience.h"
#include "Services/ScreenshotStore.h"
#include "Services/ScreenshotThumbnailPreference.h"
#include "Services/ScreenshotWatcher.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/AppVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

QPointer<AppDelegate> AppDelegate::retainedInstance;

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), m_defaults(AppDefaults::current()),
      m_releaseTestDiagnostics(OrriloReleaseTestDiagnostics::shared()),
      m_releaseTestRequestPollQueue(std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.ReleaseTestRequestPoll")))
{
    m_appearance = new Appearance(QDBusConnection::sessionBus(), this);
    retainedInstance = this;
}

AppDelegate::~AppDelegate() = default;

AppSettings& AppDelegate::settings()
{
    if (!m_settings)
        m_settings = &AppSettings::shared();
    return *m_settings;
}

ScreenshotStore& AppDelegate::store()
{
    if (!m_store)
        m_store = new ScreenshotStore(settings(), this);
    return *m_store;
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
    AnalyticsTracker::shared().track(AnalyticsEventName::appLaunched, {{QStringLiteral("appVersion"), version}});

    m_onboardingState = decideOnboardingProgressState();
    syncFirstRunDiagnostics();
    bootstrapStatusBarIfNeeded();

    if (!handleApplicationsInstallPromptIfNeeded())
        finishInitialLaunch();
}

OnboardingProgressState AppDelegate::decideOnboardingProgressState()
{
    return FirstRunExperience::resolveProgressState(m_defaults);
}

void AppDelegate::finishInitialLaunch()
{
    if (m_hasCompletedInitialLaunch)
        return;
    m_hasCompletedInitialLaunch = true;

    ScreenshotThumbnailPreference::restoreSystemDefaultIfManaged(m_defaults);
    ScreenshotThumbnailPreference::applyRequestedLaunchState(m_defaults);
    syncFirstRunDiagnostics();
    bootstrapStatusBarIfNeeded();
    ingestSeededReleaseTestScreenshotsIfNeeded();

    QPointer<AppDelegate> weakSelf(this);
    m_watcher = new ScreenshotWatcher(
        settings(),
        [weakSelf](const QString& path, std::optional<quint32> displayID) {
            if (weakSelf)
                weakSelf->handleNewScreenshot(path, displayID);
        },
        this);
    m_watcher->restartWatcher(false);
    m_watcher->startPollingForLocationChanges();
    m_watcher->scanDirectoryForNewScreenshots();

    processReleaseTestLaunchArgumentsIfNeeded();
    startMaintenanceTimer();
    registerIslandOpenHotKey();
    registerReleaseTestNotificationsIfNeeded();
    startReleaseTestRequestPollingIfNeeded();
    showOnboarding(false);
    syncReleaseTestState(std::nullopt);
    processPendingReleaseTestRequest();
}

void AppDelegate::startMaintenanceTimer()
{
    auto* timer = new QTimer(this);
    timer->setInterval(30'000);
    QPointer<AppDelegate> weakSelf(this);
    connect(timer, &QTimer::timeout, this, [weakSelf] {
        // The sweep runs in a later turn of the event loop, as a task of its own.
        QMetaObject::invokeMethod(
            weakSelf.data(),
            [weakSelf] {
                if (weakSelf)
                    weakSelf->store().removeMissingFiles();
            },
            Qt::QueuedConnection);
    });
    timer->start();
    m_maintenanceTimer = timer;
}

void AppDelegate::bootstrapStatusBarIfNeeded()
{
    if (m_statusBarController)
        return;
    QPointer<AppDelegate> weakSelf(this);
    auto weakly = [weakSelf](auto action) {
        return [weakSelf, action](auto&&... arguments) {
            if (weakSelf)
                action(*weakSelf, std::forward<decltype(arguments)>(arguments)...);
        };
    };
    StatusBarController::Callbacks callbacks;
    callbacks.onTriggerScreenshot = weakly([](AppDelegate& self) { self.triggerInteractiveScreenshot(); });
    callbacks.onOpenIslandTool = weakly([](AppDelegate& self) { self.openIslandToolFromMenu(); });
    callbacks.onOpenEditor =
        weakly([](AppDelegate& self, std::optional<QString> fileURL) { self.openEditorFromMenu(fileURL); });
    callbacks.onRefreshLocation = weakly([](AppDelegate& self) {
        if (self.m_watcher)
            self.m_watcher->restartWatcher(true);
    });
    callbacks.onCheckUpdates = weakly([](AppDelegate& self) { self.requestUpdateCheck(); });
    callbacks.onShowOnboarding = weakly([](AppDelegate& self) { self.showOnboarding(true); });
    callbacks.onStatusItemVisibilityChanged =
        weakly([](AppDelegate& self, bool visible) { self.onStatusItemVisibilityChanged(visible); });
    callbacks.onQuit = [] { QCoreApplication::quit(); };
    m_statusBarController = new StatusBarController(settings(), std::move(callbacks), this);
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
    ScreenshotThumbnailPreference::restoreSystemDefaultIfManaged();
    if (m_watcher)
        m_watcher->stop();
    if (m_maintenanceTimer)
        m_maintenanceTimer->stop();
    clearOnboardingLiveState();
    unregisterIslandOpenHotKey();
    unregisterReleaseTestNotifications();
    m_isReleaseTestRequestPollingActive = false;
}
