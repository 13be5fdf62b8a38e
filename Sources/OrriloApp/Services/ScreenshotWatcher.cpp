#include "Services/ScreenshotWatcher.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"
#include "OrriloPlatform/Files/FileEventStream.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotFileClassifier.h"
#include "Services/ScreenshotFileReadinessState.h"
#include "Utilities/FilePaths.h"
#include "Utilities/ImageFileTypes.h"
#include "Utilities/ScreenUtilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr double streamLatencySeconds = 0.02;
constexpr int readinessStepMilliseconds = 30;
constexpr int missingFileAttempts = 20;
constexpr int lastAttempt = 40;
constexpr qint64 recentCreationToleranceMilliseconds = 4000;
// A folder modified this recently may change again within the same timestamp: its stamp is not
// trusted to stand for its listing until it is older.
constexpr qint64 folderStampSettleMilliseconds = 2000;

bool isSettled(const FileChangeStamp& stamp)
{
    const qint64 modified = stamp.modificationSeconds * 1000 + stamp.modificationNanoseconds / 1'000'000;
    return QDateTime::currentMSecsSinceEpoch() - modified > folderStampSettleMilliseconds;
}

} // namespace

// The watcher's state that lives on its queue: every member is read and written there only.
struct ScreenshotWatcher::Core : std::enable_shared_from_this<ScreenshotWatcher::Core>
{
    DispatchQueue& queue;
    QPointer<ScreenshotWatcher> owner;
    const FolderLister listImages;
    const QString picturesFolder;
    std::unique_ptr<FileEventStream> stream;
    std::optional<QString> folderURL;
    QDateTime startupDate = QDateTime::currentDateTimeUtc();
    // When the folder was last resolved and compared.
    QDateTime lastCheck;
    QSet<QString> knownPaths;
    QHash<QString, ScreenshotFileReadinessState> pendingPaths;
    // Where Orrilo's own renames put files: the next sighting of each is that file, no new one,
    // even after the removal event of an earlier file at the path.
    QSet<QString> ownMoveTargets;
    // The folder's stamp as it was just before its last listing; none until it has been listed.
    std::optional<FileChangeStamp> listedStamp;

    Core(DispatchQueue& watcherQueue, ScreenshotWatcher* watcher, FolderLister lister, const QString& pictures)
        : queue(watcherQueue), owner(watcher), listImages(std::move(lister)), picturesFolder(pictures)
    {
    }

    // Taken before the listing, so a change made while it runs shows at the next check.
    QStringList listFolder(const QString& folder)
    {
        const FileChangeStamp stamp = FileChangeStamp::of(folder);
        listedStamp = isSettled(stamp) ? std::optional(stamp) : std::nullopt;
        return listImages(folder);
    }

    void restart(const ScreenshotFolder& resolved, bool force)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime previousCheck = std::exchange(lastCheck, now);
        // Every path the watcher compares or reports is built from this one spelling.
        const QString folder = FilePaths::standardized(resolved.path);
        if (!force && folderURL == folder) {
            // A folder that could not be watched is tried again at each check, keeping what the
            // watcher knows of it; what it holds by then is looked at.
            if (!stream && startStream(folder, false))
                scan();
            return;
        }
        stopStream();
        const bool hadFolder = folderURL.has_value();
        folderURL = folder;
        // Settings that moved the folder since the previous check came with what the tool saved
        // there since the change: that is new, the rest stays known.
        std::optional<QDateTime> since;
        if (!force && hadFolder && resolved.settingsChangedAt && previousCheck.isValid()
            && *resolved.settingsChangedAt >= previousCheck.addMSecs(-recentCreationToleranceMilliseconds))
            since = std::min(*resolved.settingsChangedAt, now);
        startupDate = since.value_or(now);
        knownPaths.clear();
        QStringList candidates;
        for (const QString& path : listFolder(folder)) {
            if (since && wasCreatedSinceStartup(path))
                candidates.append(path);
            else
                knownPaths.insert(path);
        }
        pendingPaths.clear();
        startStream(folder, true);
        for (const QString& path : std::as_const(candidates))
            processCandidatePath(path);
    }

    // A folder that does not exist yet gets a stream too: it waits for the folder to come into
    // being and then asks for a rescan, so the folder's first files are seen at once.
    bool startStream(const QString& folder, bool logFailure)
    {
        std::weak_ptr<Core> weakSelf = weak_from_this();
        auto created = FileEventStream::create(folder, streamLatencySeconds,
                                               [weakSelf](const QList<FileEventStream::Event>& events) {
                                                   if (auto self = weakSelf.lock())
                                                       self->handleFileEvents(events);
                                               });
        if (!created) {
            if (logFailure)
                SystemLog::log(QStringLiteral("Failed to create FSEvent stream for ") + folder);
            return false;
        }
        if (!created->start(queue)) {
            if (logFailure)
                SystemLog::log(QStringLiteral("Failed to start FSEvent stream for ") + folder);
            created->stop();
            return false;
        }
        stream = std::move(created);
        return true;
    }

    void stopStream()
    {
        if (!stream)
            return;
        stream->stop();
        stream.reset();
    }

    void scan()
    {
        if (!folderURL)
            return;
        for (const QString& path : listFolder(*folderURL))
            processCandidatePath(path);
    }

    // A new entry, a removed one, a folder deleted and made again all change the folder's stamp;
    // without such a change a listing would find nothing the last one did not.
    void scanIfChanged()
    {
        if (folderURL && listedStamp && FileChangeStamp::of(*folderURL) == *listedStamp)
            return;
        scan();
    }

    void handleFileEvents(const QList<FileEventStream::Event>& events)
    {
        for (const FileEventStream::Event& event : events) {
            if (event.flags & FileEventStream::mustScanSubDirs) {
                scan();
                continue;
            }
            if (event.flags & FileEventStream::itemRemoved) {
                const QString path = FilePaths::standardized(event.path);
                knownPaths.remove(path);
                pendingPaths.remove(path);
                continue;
            }
            processCandidatePath(event.path);
        }
    }

    void processCandidatePath(const QString& candidate)
    {
        const QString path = FilePaths::standardized(candidate);
        if (!ImageFileTypes::isImagePath(path))
            return;
        if (!folderURL || QFileInfo(path).path() != *folderURL)
            return;
        if (ownMoveTargets.remove(path)) {
            knownPaths.insert(path);
            return;
        }
        if (knownPaths.contains(path))
            return;
        // From here on the path is never examined again until the next restart.
        knownPaths.insert(path);
        if (!wasCreatedRecently(path))
            return;
        if (pendingPaths.contains(path))
            return;
        pendingPaths.insert(path, ScreenshotFileReadinessState{});
        scheduleReadinessStep(path, 0);
    }

    bool wasCreatedRecently(const QString& path) const
    {
        const auto attributes = FileAttributes::read(path);
        if (!attributes || !attributes->creationDate)
            return true;
        return *attributes->creationDate >= startupDate.addMSecs(-recentCreationToleranceMilliseconds);
    }

    // Unlike a file that turns up later, a file already in a folder the watcher moves to must show
    // that it is recent.
    bool wasCreatedSinceStartup(const QString& path) const
    {
        const auto attributes = FileAttributes::read(path);
        return attributes && attributes->creationDate
               && *attributes->creationDate >= startupDate.addMSecs(-recentCreationToleranceMilliseconds);
    }

    void scheduleReadinessStep(const QString& path, int attempt)
    {
        std::weak_ptr<Core> weakSelf = weak_from_this();
        queue.asyncAfter(readinessStepMilliseconds, [weakSelf, path, attempt] {
            if (auto self = weakSelf.lock())
                self->readinessStep(path, attempt);
        });
    }

    void retryOrGiveUp(const QString& path, int attempt, int limit)
    {
        if (attempt < limit)
            scheduleReadinessStep(path, attempt + 1);
        else
            pendingPaths.remove(path);
    }

    void readinessStep(const QString& path, int attempt)
    {
        const auto attributes = FileAttributes::read(path);
        if (!attributes) {
            retryOrGiveUp(path, attempt, missingFileAttempts);
            return;
        }
        if (!attributes->size) {
            retryOrGiveUp(path, attempt, lastAttempt);
            return;
        }
        const auto previous = pendingPaths.contains(path) ? std::optional(pendingPaths.value(path)) : std::nullopt;
        const auto state = ScreenshotFileReadinessState::observing(previous, *attributes->size);
        pendingPaths.insert(path, state);
        if (!state.isReady()) {
            retryOrGiveUp(path, attempt, lastAttempt);
            return;
        }
        switch (ScreenshotFileClassifier::classify(path, picturesFolder)) {
        case ScreenshotFileClassifier::Verdict::screenshot:
            report(path);
            break;
        case ScreenshotFileClassifier::Verdict::notScreenshot:
            pendingPaths.remove(path);
            break;
        case ScreenshotFileClassifier::Verdict::undecided:
            retryOrGiveUp(path, attempt, lastAttempt);
            break;
        }
    }

    void report(const QString& path)
    {
        pendingPaths.remove(path);
        // The display under the pointer is read on the GUI thread, where the report is made.
        QPointer<ScreenshotWatcher> watcher = owner;
        QMetaObject::invokeMethod(
            qApp,
            [watcher, path] {
                if (watcher)
                    emit watcher->onNewScreenshot(path, ScreenUtilities::displayID(ScreenUtilities::activeScreen()));
            },
            Qt::QueuedConnection);
    }
};

ScreenshotWatcher::ScreenshotWatcher(AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                                     const QString& picturesFolder, FolderResolver resolveFolder, QObject* parent,
                                     FolderLister listImages)
    : QObject(parent), m_settings(settings), m_isReleaseTestEnabled(configuration.isEnabled()),
      m_resolveFolder(std::move(resolveFolder)),
      m_queue(std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.Watcher"))),
      m_core(std::make_shared<Core>(*m_queue, this, std::move(listImages), picturesFolder))
{
}

ScreenshotWatcher::~ScreenshotWatcher()
{
    stop();
    // The core's last steps run on the queue; drop it there, then end the queue.
    m_queue->sync([this] { m_core.reset(); });
}

void ScreenshotWatcher::restartWatcher(bool force)
{
    // The folder is resolved here, on the GUI thread, because the resolver reads the settings.
    const ScreenshotFolder folder = m_resolveFolder();
    std::shared_ptr<Core> core = m_core;
    m_queue->async([core, folder, force] { core->restart(folder, force); });
}

void ScreenshotWatcher::startPollingForLocationChanges()
{
    if (m_locationPollTimer) {
        m_locationPollTimer->stop();
        m_locationPollTimer->deleteLater();
    }
    auto* timer = new QTimer(this);
    timer->setInterval(pollIntervalMilliseconds());
    QPointer<ScreenshotWatcher> weakSelf(this);
    connect(timer, &QTimer::timeout, this, [weakSelf] {
        if (!weakSelf)
            return;
        weakSelf->checkForLocationChanges();
    });
    timer->start();
    m_locationPollTimer = timer;
}

int ScreenshotWatcher::pollIntervalMilliseconds() const { return m_isReleaseTestEnabled ? 1000 : 5000; }

void ScreenshotWatcher::scanDirectoryForNewScreenshots()
{
    std::shared_ptr<Core> core = m_core;
    m_queue->async([core] { core->scan(); });
}

void ScreenshotWatcher::checkForLocationChanges()
{
    restartWatcher(false);
    std::shared_ptr<Core> core = m_core;
    m_queue->async([core] { core->scanIfChanged(); });
}

void ScreenshotWatcher::stop()
{
    if (m_core) {
        std::shared_ptr<Core> core = m_core;
        m_queue->sync([core] { core->stopStream(); });
    }
    if (m_locationPollTimer) {
        m_locationPollTimer->stop();
        m_locationPollTimer->deleteLater();
        m_locationPollTimer = nullptr;
    }
}

void ScreenshotWatcher::markPathKnown(const QString& path)
{
    const QString standardized = FilePaths::standardized(path);
    std::shared_ptr<Core> core = m_core;
    m_queue->sync([core, standardized] {
        core->knownPaths.insert(standardized);
        core->ownMoveTargets.insert(standardized);
    });
}

QString ScreenshotWatcher::watchedFolder() const
{
    QString folder;
    std::shared_ptr<Core> core = m_core;
    m_queue->sync([&] { folder = core->folderURL.value_or(QString()); });
    return folder;
}

bool ScreenshotWatcher::hasEventStream() const
{
    bool has = false;
    std::shared_ptr<Core> core = m_core;
    m_queue->sync([&] { has = core->stream != nullptr; });
    return has;
}

QStringList ScreenshotWatcher::existingImagePaths(const QString& folder)
{
    QStringList paths;
    const QDir directory(folder);
    // Direct entries only; hidden files are skipped.
    for (const QString& name :
         directory.entryList(QDir::Files | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString path = directory.filePath(name);
        if (!ImageFileTypes::isImagePath(path))
            continue;
        const auto attributes = FileAttributes::read(path);
        if (attributes && attributes->isRegularFile)
            paths.append(path);
    }
    return paths;
}
