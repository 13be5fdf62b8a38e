/*
 * Runs the onboarding around a FloatingThumbnailOnboardingController. showOnboarding builds a
 * fresh controller, wires its content's signals here and starts a permission poll. Live events
 * (permission changes, capture detected or timed out) then reach the content only while it holds a
 * subscription. Permission requests come back here and raise or lower the window depending on
 * whether access was granted or a settings program opened. Completion persists the completed
 * state, clears the live state and schedules the controller for deletion; the controller and both
 * timers are children of the coordinator.
 */
#include "App/OnboardingCoordinator.h"

#include "App/FloatingThumbnailOnboardingController.h"
#include "App/OnboardingWindow.h"
#include "Models/AppSettings.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Desktop/ScreenCapturePermission.h"
#include "OrriloPlatform/Desktop/UserDirectories.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Windows/WindowActivation.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/FirstRunExperience.h"
#include "Services/ScreenshotThumbnailPreference.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"

#include <QTimer>

namespace {

QString userDesktopFolder() { return UserDirectories::path(UserDirectories::Kind::desktop); }

} // namespace

OnboardingCoordinator::OnboardingCoordinator(Dependencies dependencies, OnboardingProgressState onboardingState,
                                             QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_onboardingState(onboardingState)
{
}

OnboardingCoordinator::~OnboardingCoordinator()
{
    // Timers and the subscription are dropped before the controller is deleted outright. A
    // controller already handed to deleteLater by markOnboardingCompleted was nulled there, so it
    // is not deleted twice.
    clearOnboardingLiveState();
    delete m_onboardingController;
}

FloatingThumbnailOnboardingController* OnboardingCoordinator::onboardingController() const
{
    return m_onboardingController;
}

bool OnboardingCoordinator::isPermissionMonitorRunning() const
{
    return m_onboardingPermissionMonitorTimer && m_onboardingPermissionMonitorTimer->isActive();
}

bool OnboardingCoordinator::onboardingHoldsKeyboard() const
{
    return m_onboardingController && m_onboardingController->window()->isActiveWindow();
}

void OnboardingCoordinator::showOnboarding(bool force)
{
    // Without force, only a pending onboarding opens; force opens it in any state and makes the
    // session a manual one.
    if (!force && m_onboardingState != OnboardingProgressState::pending)
        return;
    const OrriloOnboardingStep step =
        FirstRunExperience::initialOnboardingStep(force, m_onboardingState, m_dependencies.defaults);
    // The previous session's timers, subscription and flags go before the new session starts. The
    // old window closes now, while its controller is only scheduled for deletion further down.
    clearOnboardingLiveState();
    if (m_onboardingController) {
        m_onboardingController->cancelPendingRecenteringPasses();
        m_onboardingController->window()->closeFromController();
    }
    m_onboardingCurrentStep = step;
    // Only an automatic session persists its resume step and seeds the thumbnail default; a forced
    // one does neither.
    m_isAutoOnboardingSession = !force && m_onboardingState == OnboardingProgressState::pending;
    m_shouldSeedOnboardingThumbnailDefault = m_isAutoOnboardingSession;

    // The onboarding's controller is a child of the coordinator: its requests cannot outlive it.
    OnboardingViewState::Requests requests;
    requests.onRequestScreenRecordingAccess = [this] { return requestOnboardingScreenRecordingAccess(); };
    requests.onRequestDesktopFolderAccess = [this] { return requestOnboardingDesktopFolderAccess(); };
    requests.screenshotFolder = [this] { return screenshotFolder(); };
    requests.desktopFolder = [] { return userDesktopFolder(); };
    requests.screenshotFolderExists = [this] { return FileAttributes::exists(screenshotFolder()); };
    requests.captureShortcuts = m_dependencies.captureShortcuts;
    auto* controller =
        new FloatingThumbnailOnboardingController(step, m_dependencies.settings(), std::move(requests), this);
    OnboardingViewState* content = &controller->rootView()->state();
    connect(content, &OnboardingViewState::captureListeningBegan, this,
            &OnboardingCoordinator::beginOnboardingCaptureDetection);
    // Each subscription replaces the last one, so the content never receives an event twice. A
    // forced publish follows, so the content starts from the current permission values.
    connect(content, &OnboardingViewState::liveEventsSubscribed, this, [this, content] {
        disconnect(m_liveEventSubscription);
        m_liveEventSubscription =
            connect(this, &OnboardingCoordinator::liveEventSent, content, &OnboardingViewState::receive);
        publishCurrentOnboardingPermissionState(true);
    });
    connect(content, &OnboardingViewState::stepShown, this, &OnboardingCoordinator::onStepChanged);
    connect(controller, &FloatingThumbnailOnboardingController::finished, this,
            &OnboardingCoordinator::completeOnboarding);
    if (m_onboardingController)
        m_onboardingController->deleteLater();
    m_onboardingController = controller;

    // The window is centred before it is shown, with centring maintenance already switched on. The
    // recentering passes start only after the window is up.
    startOnboardingPermissionMonitoring();
    controller->shouldMaintainInitialCentering = true;
    controller->centerWindowOnActiveScreen();
    bringWindowFront();
    controller->scheduleRecenteringPasses();

    const QMap<QString, QString> metadata{
        {QStringLiteral("mode"), force ? QStringLiteral("manual") : QStringLiteral("auto")}};
    m_dependencies.diagnostics.record(QStringLiteral("onboarding_shown"), metadata);
    if (m_dependencies.track)
        m_dependencies.track(AnalyticsEventName::onboardingShown, metadata);
    m_dependencies.syncReleaseTestState(std::nullopt);
}

void OnboardingCoordinator::onStepChanged(OrriloOnboardingStep step)
{
    m_onboardingCurrentStep = step;
    // The resume step is written only for an automatic session that is still pending, so a forced
    // replay never overwrites where a first run stopped.
    if (m_isAutoOnboardingSession && m_onboardingState == OnboardingProgressState::pending)
        FirstRunExperience::persistOnboardingResumeStep(step, m_dependencies.defaults);
    m_dependencies.syncReleaseTestState(std::nullopt);
}

void OnboardingCoordinator::bringWindowFront()
{
    if (!m_onboardingController)
        return;
    OnboardingWindow* window = m_onboardingController->window();
    window->show();
    window->raise();
    // Shown at launch or after the user's click: the keyboard is the user's request.
    WindowActivation::followDecision(window, KeyboardHolder::Situation::windowOpenedByUser);
}

void OnboardingCoordinator::sendWindowBack()
{
    if (m_onboardingController)
        m_onboardingController->window()->lower();
}

void OnboardingCoordinator::cancelCaptureWait()
{
    // Stopping first keeps a pending timeout from firing before deleteLater takes effect.
    if (m_onboardingCaptureTimeoutTask) {
        m_onboardingCaptureTimeoutTask->stop();
        m_onboardingCaptureTimeoutTask->deleteLater();
    }
    m_onboardingCaptureTimeoutTask = nullptr;
}

void OnboardingCoordinator::clearOnboardingLiveState()
{
    if (m_onboardingPermissionMonitorTimer) {
        m_onboardingPermissionMonitorTimer->stop();
        m_onboardingPermissionMonitorTimer->deleteLater();
    }
    m_onboardingPermissionMonitorTimer = nullptr;
    cancelCaptureWait();
    disconnect(m_liveEventSubscription);
    m_onboardingAwaitingLiveCapture = false;
    m_onboardingCurrentStep.reset();
    m_isAutoOnboardingSession = false;
    m_shouldSeedOnboardingThumbnailDefault = false;
    // Emptying the last-sent values makes the next publish send both permissions even without
    // force.
    m_lastOnboardingScreenRecordingState.reset();
    m_lastOnboardingDesktopFolderState.reset();
}

void OnboardingCoordinator::startOnboardingPermissionMonitoring()
{
    // Only one poll timer runs at a time; a second start replaces the first.
    if (m_onboardingPermissionMonitorTimer) {
        m_onboardingPermissionMonitorTimer->stop();
        m_onboardingPermissionMonitorTimer->deleteLater();
    }
    auto* timer = new QTimer(this);
    // A fifth of a second either way is fine.
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(m_dependencies.permissionPollMilliseconds);
    connect(timer, &QTimer::timeout, this, [this] { publishCurrentOnboardingPermissionState(false); });
    timer->start();
    m_onboardingPermissionMonitorTimer = timer;
    // One forced publish right away, so the state is synced without waiting for the first
    // interval.
    publishCurrentOnboardingPermissionState(true);
}

void OnboardingCoordinator::send(const OnboardingLiveEvent& event)
{
    // Only an onboarding that subscribed hears of events.
    if (!m_liveEventSubscription)
        return;
    emit liveEventSent(event);
}

QString OnboardingCoordinator::screenshotFolder() const
{
    // When the dependency is not set, the user's desktop folder is used.
    return m_dependencies.screenshotFolder ? m_dependencies.screenshotFolder() : userDesktopFolder();
}

void OnboardingCoordinator::publishCurrentOnboardingPermissionState(bool force)
{
    const OnboardingPermissionState state = OnboardingPermissionService::currentState(screenshotFolder());
    // A value counts as sent even with nobody listening yet: the subscription forces a new publish.
    if (force || m_lastOnboardingScreenRecordingState != state.screenRecordingGranted) {
        m_lastOnboardingScreenRecordingState = state.screenRecordingGranted;
        send(OnboardingLiveEvent::screenRecordingChanged(state.screenRecordingGranted));
    }
    if (force || m_lastOnboardingDesktopFolderState != state.desktopFolderReadable) {
        m_lastOnboardingDesktopFolderState = state.desktopFolderReadable;
        send(OnboardingLiveEvent::desktopFolderAccessChanged(state.desktopFolderReadable));
    }
    // The release-test state is synced on every publish, whether or not anything changed.
    m_dependencies.syncReleaseTestState(state);
}

// The window steps back only for a settings program that actually opened in front of it; where
// none opens (this desktop has no privacy panes), it keeps its place and the keyboard.
bool OnboardingCoordinator::requestOnboardingScreenRecordingAccess()
{
    // Up to three steps: check access, ask the system, then open the settings program. Each later
    // step runs only while access is still missing, and preflight is checked again after each one.
    bool granted = ScreenCapturePermission::preflight();
    bool settingsOpened = false;
    if (!granted) {
        ScreenCapturePermission::request();
        granted = ScreenCapturePermission::preflight();
        if (!granted) {
            settingsOpened = m_onboardingPermissionService.openScreenRecordingSettings();
            granted = ScreenCapturePermission::preflight();
        }
    }
    if (granted)
        bringWindowFront();
    else if (settingsOpened)
        sendWindowBack();
    publishCurrentOnboardingPermissionState(true);
    // True when access is granted or the user was sent to settings; false only when neither
    // happened.
    return granted || settingsOpened;
}

bool OnboardingCoordinator::requestOnboardingDesktopFolderAccess()
{
    // The folder that matters is the one screenshots are watched in, whichever it is. No privacy
    // pane grants a folder here; one that does not exist yet is made, as the screenshot tool would.
    const QString folder = screenshotFolder();
    // The folder is only created when it is not readable already.
    const bool folderReadable = OnboardingPermissionService::isReadableFolder(folder)
                                || OnboardingPermissionService::createMissingFolder(folder);
    bool settingsOpened = false;
    if (folderReadable) {
        bringWindowFront();
    } else {
        settingsOpened = m_onboardingPermissionService.openFilesAndFoldersSettings();
        if (settingsOpened)
            sendWindowBack();
    }
    // The watcher restarts in either branch, so a folder that became readable or was just created
    // starts being watched.
    if (m_dependencies.restartWatcher)
        m_dependencies.restartWatcher();
    publishCurrentOnboardingPermissionState(true);
    return folderReadable || settingsOpened;
}

void OnboardingCoordinator::beginOnboardingCaptureDetection()
{
    // A second begin while a capture is awaited keeps the first timer and its deadline.
    if (m_onboardingAwaitingLiveCapture)
        return;
    if (m_shouldSeedOnboardingThumbnailDefault) {
        // Only the first capture wait of an automatic onboarding switches the desktop's floating
        // thumbnail off on the user's behalf.
        ScreenshotThumbnailPreference::seedFreshInstallDefaultIfNeeded(m_dependencies.defaults);
        m_shouldSeedOnboardingThumbnailDefault = false;
        m_dependencies.syncReleaseTestState(std::nullopt);
    }
    cancelCaptureWait();
    m_onboardingAwaitingLiveCapture = true;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timer deletes itself on firing. If the wait already ended, the flag is false and no
    // timeout is sent.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        if (!m_onboardingAwaitingLiveCapture)
            return;
        m_onboardingAwaitingLiveCapture = false;
        send(OnboardingLiveEvent::captureTimeout());
    });
    timer->start(m_dependencies.captureWaitMilliseconds);
    m_onboardingCaptureTimeoutTask = timer;
}

void OnboardingCoordinator::handleCapture(const QString& path)
{
    // Without an onboarding no event is sent. Otherwise an awaited capture ends the wait first.
    if (!m_onboardingController)
        return;
    if (m_onboardingAwaitingLiveCapture) {
        m_onboardingAwaitingLiveCapture = false;
        cancelCaptureWait();
    }
    // Sent whether or not a capture is awaited.
    send(OnboardingLiveEvent::captureDetected(path));
}

void OnboardingCoordinator::completeOnboarding(OnboardingCompletionAction action)
{
    AppSettings& settings = m_dependencies.settings();
    // Completion turns the island on and saves the settings before the onboarding is marked
    // completed.
    settings.setIslandEnabled(true);
    settings.store();
    markOnboardingCompleted();
    const QMap<QString, QString> metadata{{QStringLiteral("action"), toRawValue(action)}};
    m_dependencies.diagnostics.record(QStringLiteral("onboarding_completed"), metadata);
    if (m_dependencies.track)
        m_dependencies.track(AnalyticsEventName::onboardingCompleted, metadata);
}

void OnboardingCoordinator::markOnboardingCompleted()
{
    QVariantMap completion;
    // Every legacy completion and install-marker key is set to true. The auto-resume step key goes
    // into the same setValues call.
    for (const QString& key : FirstRunExperience::legacyCompletedKeys() + FirstRunExperience::legacyInstallMarkerKeys())
        completion.insert(key, true);
    m_dependencies.defaults.setValues(completion, {SettingsTable::onboardingAutoResumeStep.key()});
    m_onboardingState = OnboardingProgressState::completed;
    m_onboardingCurrentStep.reset();
    m_isAutoOnboardingSession = false;
    SettingsTable::onboardingProgressState.write(m_dependencies.defaults, m_onboardingState);
    clearOnboardingLiveState();
    // The controller goes at the next turn of the loop: its window closes after this returns.
    if (m_onboardingController)
        m_onboardingController->deleteLater();
    // Nulled at once, so the destructor and later calls see no controller and cannot delete it a
    // second time.
    m_onboardingController = nullptr;
    m_dependencies.syncReleaseTestState(std::nullopt);
}
