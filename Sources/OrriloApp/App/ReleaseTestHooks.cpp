/*
 * Moves files from a test driver into the application by four routes. Seeded folder images go
 * straight to the store, oldest first. The launch argument, the ingest notification and the
 * request file each pass a driver path through fileURLFromDriverPath to the intake. The request
 * poll is a chain that re-arms itself: each turn waits 500 ms on the poll queue, is posted back to
 * the application object, does its work and schedules the next. Clearing the active flag ends the
 * chain at its next turn, and an observer id of 0 means no notification observer is held.
 */
#include "App/ReleaseTestHooks.h"

#include "App/NewScreenshotIntake.h"
#include "OrriloPlatform/Desktop/DistributedNotificationCenter.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/ProcessArguments.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "OrriloSupport/OrriloReleaseTestNotifications.h"
#include "OrriloSupport/OrriloReleaseTestRequests.h"
#include "Services/ScreenshotStore.h"
#include "Services/ScreenshotWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A request is one path or one token: anything longer is not a request.
constexpr qint64 maximumRequestSize = 64 * 1024;

// A path from a test driver as a file path: taken as it is, a relative one against the current folder.
QString fileURLFromDriverPath(const QString& path)
{
    // The relative path is joined as text and not normalised: with the current folder /tmp and the
    // path shots/a.png the result is /tmp/shots/a.png, and shots/../a.png keeps its dots.
    return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

} // namespace

ReleaseTestHooks::ReleaseTestHooks(OrriloReleaseTestConfiguration configuration,
                                   OrriloReleaseTestDiagnostics& releaseTestDiagnostics, ScreenshotStore& store,
                                   NewScreenshotIntake& intake, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_releaseTestDiagnostics(releaseTestDiagnostics),
      m_store(store), m_intake(intake),
      m_releaseTestRequestPollQueue(std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.ReleaseTestRequestPoll")))
{
}

ReleaseTestHooks::~ReleaseTestHooks() { unregisterReleaseTestNotifications(); }

void ReleaseTestHooks::ingestSeededReleaseTestScreenshotsIfNeeded()
{
    // Unlike the other hooks, this one does not check isEnabled: a configured folder that exists
    // as a directory is enough.
    const auto folder = m_configuration.screenshotDirectory();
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
        seeds.append(Seed{path, attributes && attributes->creationDate ? *attributes->creationDate
                                                                       : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
    }
    // The sort is stable, so files with equal dates, including every file whose date could not be
    // read, keep the order in which existingImagePaths listed them.
    std::stable_sort(seeds.begin(), seeds.end(),
                     [](const Seed& a, const Seed& b) { return a.createdAt < b.createdAt; });
    for (const Seed& seed : seeds) {
        // Seeds go to the store directly rather than through the intake, and each one is recorded.
        m_store.ingestScreenshot(seed.path, std::nullopt);
        m_releaseTestDiagnostics.record(QStringLiteral("release_test_seed_ingested_on_launch"),
                                        {{QStringLiteral("path"), seed.path}});
    }
}

void ReleaseTestHooks::processReleaseTestLaunchArgumentsIfNeeded()
{
    if (!m_configuration.isEnabled())
        return;
    const QStringList arguments = ProcessArguments::all();
    // Only the first occurrence counts, and its value is the next argument: for app
    // --release-test-ingest a.png the index is 1 and the value is a.png. A flag at the end, or one
    // followed by an empty argument, is ignored.
    const qsizetype index = arguments.indexOf(QStringLiteral("--release-test-ingest"));
    if (index < 0 || index + 1 >= arguments.size() || arguments[index + 1].isEmpty())
        return;
    const QString value = arguments[index + 1];
    m_releaseTestDiagnostics.record(QStringLiteral("release_test_launch_ingest_requested"),
                                    {{QStringLiteral("path"), value}});
    m_intake.handleNewScreenshot(fileURLFromDriverPath(value), std::nullopt);
}

void ReleaseTestHooks::registerReleaseTestNotificationsIfNeeded()
{
    if (!m_configuration.isEnabled() || m_releaseTestNotificationObserver != 0)
        return;
    // The callback holds the intake weakly, so a notification that arrives after the intake is
    // gone is dropped.
    QPointer<NewScreenshotIntake> intake(&m_intake);
    m_releaseTestNotificationObserver = DistributedNotificationCenter::defaultCenter().addObserver(
        OrriloReleaseTestNotifications::ingestScreenshot(), [intake](const QString&, const QVariantMap& userInfo) {
            const QVariant path = userInfo.value(QStringLiteral("path"));
            // Only a non-empty string path is taken; any other type or an empty value is ignored.
            if (path.typeId() != QMetaType::QString || path.toString().isEmpty())
                return;
            if (intake)
                intake->handleNewScreenshot(fileURLFromDriverPath(path.toString()), std::nullopt);
        });
}

void ReleaseTestHooks::unregisterReleaseTestNotifications()
{
    if (m_releaseTestNotificationObserver == 0)
        return;
    DistributedNotificationCenter::defaultCenter().removeObserver(m_releaseTestNotificationObserver);
    // The id goes back to 0 so a later registration can add a new observer and the destructor
    // removes nothing twice.
    m_releaseTestNotificationObserver = 0;
}

void ReleaseTestHooks::startReleaseTestRequestPollingIfNeeded()
{
    if (!m_configuration.isEnabled() || m_isReleaseTestRequestPollingActive)
        return;
    m_isReleaseTestRequestPollingActive = true;
    scheduleNextReleaseTestRequestPoll();
    m_releaseTestDiagnostics.record(
        QStringLiteral("release_test_request_polling_started"),
        {{QStringLiteral("path"), m_configuration.screenshotIngestRequestFileURL().value_or(QString())}});
}

void ReleaseTestHooks::scheduleNextReleaseTestRequestPoll()
{
    QPointer<ReleaseTestHooks> weakSelf(this);
    // After 500 ms on the poll queue, the turn is posted to the application object through a
    // queued connection, so it runs on the GUI thread. The weak pointer drops the turn if the
    // hooks were destroyed in the meantime.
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

void ReleaseTestHooks::runReleaseTestRequestPollTurn()
{
    // A turn that runs after stopReleaseTestRequestPolling returns here without scheduling
    // another, which ends the chain.
    if (!m_isReleaseTestRequestPollingActive)
        return;
    m_releaseTestDiagnostics.record(QStringLiteral("release_test_request_tick"));
    const auto requestFile = m_configuration.screenshotIngestRequestFileURL();
    // This entry is diagnostic only: the request is processed whether or not it was seen here.
    if (requestFile && QFileInfo::exists(*requestFile))
        m_releaseTestDiagnostics.record(QStringLiteral("release_test_request_detected"));
    processPendingReleaseTestRequest();
    scheduleNextReleaseTestRequestPoll();
}

void ReleaseTestHooks::processPendingReleaseTestRequest()
{
    const auto requestFile = m_configuration.screenshotIngestRequestFileURL();
    if (!requestFile)
        return;
    QFile file(*requestFile);
    m_releaseTestDiagnostics.record(
        QStringLiteral("release_test_request_check"),
        {{QStringLiteral("path"), *requestFile},
         {QStringLiteral("exists"), file.exists() ? QStringLiteral("true") : QStringLiteral("false")}});
    // Only a regular file of a request's size: a FIFO or device in its place must not hold up the
    // GUI thread, and it stays where it is.
    const RegularFile::ReadResult contents = RegularFile::read(*requestFile, maximumRequestSize);
    // A missing, unreadable or oversized file stays where it is and is looked at again on the next
    // turn.
    if (!contents)
        return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*contents.contents);
    // Text that is not valid UTF-8, like a blank request below, stays in place and is read again
    // every turn.
    if (decoder.hasError())
        return;
    const QString request = text.trimmed();
    if (request.isEmpty())
        return;
    // A request is acted on only once its file is gone, so it can never be taken twice.
    if (!file.remove() && QFileInfo::exists(*requestFile)) {
        // The failure is logged once per run of failures; the flag clears after the next
        // successful removal.
        if (!m_hasLoggedRequestRemovalFailure)
            SystemLog::log(QStringLiteral("Failed to remove release-test request file: ") + file.errorString());
        m_hasLoggedRequestRemovalFailure = true;
        return;
    }
    m_hasLoggedRequestRemovalFailure = false;
    // The trimmed text is compared with the update-check token, and anything else is taken as a
    // path to ingest.
    if (request == OrriloReleaseTestRequests::checkForUpdates) {
        m_releaseTestDiagnostics.record(QStringLiteral("release_test_update_check_consumed"));
        emit updateCheckRequested();
        return;
    }
    m_releaseTestDiagnostics.record(QStringLiteral("release_test_request_consumed"),
                                    {{QStringLiteral("path"), request}});
    m_intake.handleNewScreenshot(fileURLFromDriverPath(request), std::nullopt);
}
