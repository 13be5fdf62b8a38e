/*
 * Exposes the app's state to a release-test driver and lets that driver feed in screenshots. A
 * snapshot of the library, onboarding, first-run and permission fields is written into the
 * diagnostics state. At launch, image files in a configured folder can be ingested oldest first.
 * While the release-test configuration is enabled, the driver has three routes in: a launch
 * argument, a distributed notification, and a request file polled every 500 ms. All three routes
 * end in handleNewScreenshot, and the request file can also ask for an update check.
 */
#include "App/AppDelegate.h"

#include "DispatchQueue.h"
#include "DistributedNotificationCenter.h"
#include "FileAttributes.h"
#include "Models/SettingsTable.h"
#include "OrriloReleaseTestConfiguration.h"
#include "OrriloReleaseTestDiagnostics.h"
#include "OrriloReleaseTestNotifications.h"
#include "ProcessArguments.h"
#include "ScreenCapturePermission.h"
#include "Services/ScreenshotStore.h"
#include "Services/ScreenshotThumbnailPreference.h"
#include "Services/ScreenshotWatcher.h"
#include "SystemLog.h"
#include "Utilities/AppVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <dirent.h>

namespace {

// A path from a test driver as a file path: taken as it is, a relative one against the current folder.
QString fileURLFromDriverPath(const QString& path)
{
    // With current folder "/tmp", "shots/a.png" becomes "/tmp/shots/a.png". The result is not
    // cleaned here; handleNewScreenshotNow cleans it for its key.
    return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

bool isListableFolder(const QString& path)
{
    // Opening the directory is a real attempt to list it, which goes beyond the permission bits
    // QFileInfo reports; the handle is closed at once.
    DIR* directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

// A request file whose trimmed text equals this token triggers an update check instead of an
// ingest.
const QString checkForUpdatesToken = QStringLiteral("__check_for_updates__");

} // namespace

AppDelegate::FirstRunFields AppDelegate::firstRunFields() const
{
    // The current step becomes nullopt when no step is set.
    return FirstRunFields{
        toRawValue(m_onboardingState),
        m_onboardingCurrentStep ? std::optional<QString>(toRawValue(*m_onboardingCurrentStep)) : std::nullopt,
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
    // Writes only the four first-run fields and leaves the rest of the diagnostics state
    // unchanged.
    m_releaseTestDiagnostics.update([&](OrriloReleaseTestState& state) { fields.writeInto(state); });
}

OnboardingPermissionState AppDelegate::measurePermissionState() const
{
    OnboardingPermissionState permissions;
    permissions.screenRecordingGranted = ScreenCapturePermission::preflight();
    permissions.desktopFolderURL = QDir::homePath() + QStringLiteral("/Desktop");
    const QFileInfo desktop(permissions.desktopFolderURL);
    // Counts as readable only when the folder exists, is a directory, passes the permission check
    // and can actually be opened.
    permissions.desktopFolderReadable =
        desktop.exists() && desktop.isDir() && desktop.isReadable() && isListableFolder(permissions.desktopFolderURL);
    return permissions;
}

void AppDelegate::syncReleaseTestState(const std::optional<OnboardingPermissionState>& permissionState)
{
    const OnboardingPermissionState permissions = permissionState.value_or(measurePermissionState());
    const ScreenshotStore& library = store();
    // Every value is gathered before update, so the closure only copies already-computed values
    // into the state.
    const qint64 count = library.items().size();
    const std::optional<QString> latest =
        library.items().isEmpty() ? std::nullopt : std::optional<QString>(library.items().first().fileURL);
    const auto selected = library.selectedItem();
    const std::optional<QString> selectedPath = selected ? std::optional<QString>(selected->fileURL) : std::nullopt;
    const QString version = AppVersion::current();
    // Onboarding counts as visible whenever a controller object exists.
    const bool onboardingVisible = !m_onboardingController.isNull();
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

void AppDelegate::ingestSeededReleaseTestScreenshotsIfNeeded()
{
    // Runs only when a screenshot folder is configured and that folder is a directory; otherwise
    // nothing is ingested.
    const auto folder = OrriloReleaseTestConfiguration::current().screenshotDirectory();
    if (!folder)
        return;
    if (!QFileInfo(*folder).isDir())
        return;
    struct Seed
    {
        QString path;
        QDateTime createdAt;
    };
    QList<Seed> seeds;
    for (const QString& path : ScreenshotWatcher::existingImagePaths(*folder)) {
        // Files whose creation date cannot be read count as the oldest.
        const auto attributes = FileAttributes::read(path);
        // Dates that cannot be read become the epoch, so those files sort first and are ingested
        // before all dated ones.
        seeds.append(Seed{path, attributes && attributes->creationDate ? *attributes->creationDate
                                                                       : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
    }
    // stable_sort keeps the listing order of files with equal dates, so the store receives the
    // seeds oldest first in a predictable order.
    std::stable_sort(seeds.begin(), seeds.end(),
                     [](const Seed& a, const Seed& b) { return a.createdAt < b.createdAt; });
    for (const Seed& seed : seeds) {
        // Seeds go straight into the store with no display. This bypasses the queue, the in-flight
        // check, the overlay and onboarding.
        store().ingestScreenshot(seed.path, std::nullopt);
        m_releaseTestDiagnostics.record(QStringLiteral("release_test_seed_ingested_on_launch"),
                                        {{QStringLiteral("path"), seed.path}});
    }
}

void AppDelegate::processReleaseTestLaunchArgumentsIfNeeded()
{
    if (!OrriloReleaseTestConfiguration::current().isEnabled())
        return;
    const QStringList arguments = ProcessArguments::all();
    // Example: ["app", "--release-test-ingest", "shot.png"] gives index 1 and the value
    // "shot.png". The flag given as the last argument, or followed by an empty one, is ignored.
    const qsizetype index = arguments.indexOf(QStringLiteral("--release-test-ingest"));
    if (index < 0 || index + 1 >= arguments.size() || arguments[index + 1].isEmpty())
        return;
    const QString value = arguments[index + 1];
    m_releaseTestDiagnostics.record(QStringLiteral("release_test_launch_ingest_requested"),
                                    {{QStringLiteral("path"), value}});
    handleNewScreenshot(fileURLFromDriverPath(value), std::nullopt);
}

void AppDelegate::registerReleaseTestNotificationsIfNeeded()
{
    // An observer id of 0 means none is registered, so a second call while one is registered does
    // nothing.
    if (!OrriloReleaseTestConfiguration::current().isEnabled() || m_releaseTestNotificationObserver != 0)
        return;
    QPointer<AppDelegate> weakSelf(this);
    m_releaseTestNotificationObserver = DistributedNotificationCenter::defaultCenter().addObserver(
        OrriloReleaseTestNotifications::ingestScreenshot(), [weakSelf](const QString&, const QVariantMap& userInfo) {
            const QVariant path = userInfo.value(QStringLiteral("path"));
            // Only a non-empty QString path is accepted; other variant types are ignored even if
            // they could be converted.
            if (path.typeId() != QMetaType::QString || path.toString().isEmpty())
                return;
            if (weakSelf)
                weakSelf->handleNewScreenshot(fileURLFromDriverPath(path.toString()), std::nullopt);
        });
}

void AppDelegate::unregisterReleaseTestNotifications()
{
    if (m_releaseTestNotificationObserver == 0)
        return;
    DistributedNotificationCenter::defaultCenter().removeObserver(m_releaseTestNotificationObserver);
    // Reset to 0 so a later registerReleaseTestNotificationsIfNeeded can register again.
    m_releaseTestNotificationObserver = 0;
}

void AppDelegate::startReleaseTestRequestPollingIfNeeded()
{
    const OrriloReleaseTestConfiguration& configuration = OrriloReleaseTestConfiguration::current();
    if (!configuration.isEnabled() || m_isReleaseTestRequestPollingActive)
        return;
    // The flag is set before the first schedule, so a repeated call cannot start a second poll
    // chain.
    m_isReleaseTestRequestPollingActive = true;
    scheduleNextReleaseTestRequestPoll();
    m_releaseTestDiagnostics.record(
        QStringLiteral("release_test_request_polling_started"),
        {{QStringLiteral("path"), configuration.screenshotIngestRequestFileURL().value_or(QString())}});
}

void AppDelegate::scheduleNextReleaseTestRequestPoll()
{
    QPointer<AppDelegate> weakSelf(this);
    // The 500 ms wait runs on the separate queue, and the turn itself hops back to the application
    // thread. It is skipped if the delegate is gone.
    m_releaseTestRequestPollQueue->asyncAfter(500, [weakSelf] {
        QMetaObject::invokeMethod(
            qApp,
            [weakSelf] {
                if (weakSelf)
                    weakSelf->runReleaseTestRequestPollTurn();
            },
            Qt::QueuedConnection);
    });
}

void AppDelegate::runReleaseTestRequestPollTurn()
{
    // Returning here without rescheduling ends the chain, so clearing the flag stops polling after
    // at most one more turn.
    if (!m_isReleaseTestRequestPollingActive)
        return;
    m_releaseTestDiagnostics.record(QStringLiteral("release_test_request_tick"));
    const auto requestFile = OrriloReleaseTestConfiguration::current().screenshotIngestRequestFileURL();
    if (requestFile && QFileInfo::exists(*requestFile))
        m_releaseTestDiagnostics.record(QStringLiteral("release_test_request_detected"));
    processPendingReleaseTestRequest();
    // Each turn schedules the next one only after it has finished, so turns never overlap.
    scheduleNextReleaseTestRequestPoll();
}

void AppDelegate::processPendingReleaseTestRequest()
{
    const auto requestFile = OrriloReleaseTestConfiguration::current().screenshotIngestRequestFileURL();
    if (!requestFile)
        return;
    QFile file(*requestFile);
    m_releaseTestDiagnostics.record(
        QStringLiteral("release_test_request_check"),
        {{QStringLiteral("path"), *requestFile},
         {QStringLiteral("exists"), file.exists() ? QStringLiteral("true") : QStringLiteral("false")}});
    // A file that is missing or cannot be opened is simply tried again on the next turn.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    file.close();
    // Text that is not valid UTF-8, or is blank after trimming, is left in place and read again
    // every turn.
    if (decoder.hasError())
        return;
    const QString request = text.trimmed();
    if (request.isEmpty())
        return;
    // A request is acted on only once its file is gone, so it can never be taken twice.
    if (!file.remove() && QFileInfo::exists(*requestFile)) {
        // A failed removal is logged only once until a later removal succeeds. If the file
        // vanished anyway, the request still goes ahead.
        if (!m_hasLoggedRequestRemovalFailure)
            SystemLog::log(QStringLiteral("Failed to remove release-test request file: ") + file.errorString());
        m_hasLoggedRequestRemovalFailure = true;
        return;
    }
    m_hasLoggedRequestRemovalFailure = false;
    if (request == checkForUpdatesToken) {
        m_releaseTestDiagnostics.record(QStringLiteral("release_test_update_check_consumed"));
        requestUpdateCheck();
        return;
    }
    m_releaseTestDiagnostics.record(QStringLiteral("release_test_request_consumed"),
                                    {{QStringLiteral("path"), request}});
    // Any other text is taken as a path, with relative paths resolved against the current folder.
    handleNewScreenshot(fileURLFromDriverPath(request), std::nullopt);
}
