#include "Services/ScreenshotWatcher.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"
#include "OrriloPlatform/Files/FileEventStream.h"
#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/ProcessMemory.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotFileClassifier.h"
#include "Services/ScreenshotFileReadinessState.h"
#include "Services/ScreenshotFileWriterState.h"
#include "Utilities/FilePaths.h"
#include "Utilities/ImageFileTypes.h"
#include "Utilities/ScreenUtilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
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

// A listing this long leaves enough behind on the heaps to be worth handing back.
constexpr qsizetype largeListingFiles = 1000;

bool isSettled(const FileChangeStamp& stamp)
{
    const qint64 modified = stamp.modificationSeconds * 1000 + stamp.modificationNanoseconds / 1'000'000;
    return QDateTime::currentMSecsSinceEpoch() - modified > folderStampSettleMilliseconds;
}

} // namespace

// One file's readiness wait. Its steps form one chain at a time: a step of an older chain (one
// suspended while a writer held the file, or one of a file removed meanwhile) ends itself.
struct PendingScreenshotFile
{
    ScreenshotFileReadinessState readiness;
    ScreenshotFileWriterState writer;
    // Steps counted so far: from the first sighting, or from the writer's last close or rename.
    int attempt = 0;
    quint64 chain = 0;
    // No step is scheduled: the file's writer holds it open, or closed it empty; its next close
    // or a rename over it resumes the wait.
    bool suspended = false;
    // Since the file's last event.
    QElapsedTimer quiet;
    // The creation date the file must not be older than when it is ready: one that sets an old
    // modification time just before its close was brought back. None for a wait that ran on
    // through a restart.
    std::optional<QDateTime> createdNoEarlierThan;
    // The verdict on the file's bytes, for as long as it stays as it was when they were read.
    struct Wholeness
    {
        FileChangeStamp stamp;
        bool whole = false;
    };
    std::optional<Wholeness> wholeness;
};

// The watcher's state that lives on its queue: every member is read and written there only.
struct ScreenshotWatcher::Core : std::enable_shared_from_this<ScreenshotWatcher::Core>
{
    DispatchQueue& queue;
    QPointer<ScreenshotWatcher> owner;
    const FolderLister listImages;
    const QString picturesFolder;
    const ScreenshotWatcherTiming timing;
    std::unique_ptr<FileEventStream> stream;
    std::optional<QString> folderURL;
    QDateTime startupDate = QDateTime::currentDateTimeUtc();
    // When the folder was last resolved and compared.
    QDateTime lastCheck;
    QSet<QString> knownPaths;
    QHash<QString, PendingScreenshotFile> pendingPaths;
    // Known paths given up while their files were empty or missing: once written or renamed over,
    // they are looked at afresh.
    QSet<QString> unwrittenPaths;
    quint64 lastChain = 0;
    // Where Orrilo's own renames put files: the next sighting of each is that file, no new one,
    // even after the removal event of an earlier file at the path.
    QSet<QString> ownMoveTargets;
    // The folder's stamp as it was just before its last listing; none until it has been listed.
    std::optional<FileChangeStamp> listedStamp;

    Core(DispatchQueue& watcherQueue, ScreenshotWatcher* watcher, FolderLister lister, const QString& pictures,
         ScreenshotWatcherTiming watcherTiming)
        : queue(watcherQueue), owner(watcher), listImages(std::move(lister)), picturesFolder(pictures),
          timing(std::move(watcherTiming))
    {
    }

    void prepareFirstCheck()
    {
        // The checks of a file that is not there: every step runs, and none finds anything.
        const QString absent = folderURL.value_or(picturesFolder) + QStringLiteral("/.orrilo-first-check.png");
        FileAttributes::read(absent);
        FileChangeStamp::of(absent);
        ImageFileCompleteness::isWhole(absent);
        ScreenshotFileClassifier::classify(absent, picturesFolder);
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
        // Files the folder holds from before are known; those created since `newSince` are not.
        std::optional<QDateTime> newSince;
        if (!hadFolder && timing.launchedAt) {
            // The first look after launch: what was saved since the process started (a screenshot
            // taken at once after login) came after it.
            startupDate = std::min(*timing.launchedAt, now);
            newSince = startupDate;
        } else if (!force && hadFolder && resolved.settingsChangedAt && previousCheck.isValid()
                   && *resolved.settingsChangedAt >= previousCheck.addMSecs(-recentCreationToleranceMilliseconds)) {
            // Settings that moved the folder since the previous check came with what the tool saved
            // there since the change.
            startupDate = std::min(*resolved.settingsChangedAt, now);
            newSince = startupDate.addMSecs(-recentCreationToleranceMilliseconds);
        } else {
            startupDate = now;
        }
        knownPaths.clear();
        unwrittenPaths.clear();
        QStringList candidates;
        qsizetype listedFiles = 0;
        {
            const QStringList listed = listFolder(folder);
            listedFiles = listed.size();
            for (const QString& path : listed) {
                if (newSince && wasCreatedSince(path, *newSince))
                    candidates.append(path);
                else
                    knownPaths.insert(path);
            }
        }
        pendingPaths.clear();
        startStream(folder, true);
        for (const QString& path : std::as_const(candidates))
            processCandidatePath(path);
        releaseListingMemory(listedFiles);
    }

    // A listing of tens of thousands of files leaves megabytes free but held by the heaps, between
    // the names the watcher keeps: they go back to the system, once the listing itself is gone.
    static void releaseListingMemory(qsizetype listedFiles)
    {
        if (listedFiles >= largeListingFiles)
            ProcessMemory::releaseFreedMemory();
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
        qsizetype listedFiles = 0;
        {
            const QStringList listed = listFolder(*folderURL);
            listedFiles = listed.size();
            forgetRemovedPaths(listed);
            for (const QString& path : listed)
                processCandidatePath(path);
        }
        releaseListingMemory(listedFiles);
    }

    // A removal whose event was lost (the queue overflowed, or the folder was not watched) would
    // keep its path known, and a screenshot saved later under the same name would never show. Known
    // paths the folder no longer holds are forgotten; while the folder itself is missing nothing is.
    void forgetRemovedPaths(const QStringList& listed)
    {
        if (!FileAttributes::exists(*folderURL))
            return;
        QSet<QString> present;
        for (const QString& path : listed)
            present.insert(FilePaths::standardized(path));
        for (auto it = knownPaths.begin(); it != knownPaths.end();) {
            if (present.contains(*it) || pendingPaths.contains(*it) || ownMoveTargets.contains(*it)
                || FileAttributes::exists(*it))
                ++it;
            else
                it = knownPaths.erase(it);
        }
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
                forgetWriters();
                scan();
                continue;
            }
            const QString path = FilePaths::standardized(event.path);
            if (event.flags & FileEventStream::itemRemoved) {
                knownPaths.remove(path);
                pendingPaths.remove(path);
                unwrittenPaths.remove(path);
                continue;
            }
            if (pendingPaths.contains(path) && !ownMoveTargets.contains(path)) {
                observeWriter(path, event.flags);
                continue;
            }
            constexpr quint32 written = FileEventStream::itemCreated | FileEventStream::itemModified
                                        | FileEventStream::itemClosedAfterWrite | FileEventStream::itemRenamed;
            if ((event.flags & written) && unwrittenPaths.remove(path))
                knownPaths.remove(path);
            processCandidatePath(event.path, event.flags);
        }
    }

    // Events were lost: what they told of the waiting files' writers no longer holds, and their
    // sizes and bytes decide from now on.
    void forgetWriters()
    {
        for (auto it = pendingPaths.begin(); it != pendingPaths.end(); ++it) {
            it->writer = ScreenshotFileWriterState{};
            it->attempt = 0;
            if (it->suspended)
                resume(it.key(), *it);
        }
    }

    void observeWriter(const QString& path, quint32 eventFlags)
    {
        PendingScreenshotFile& pending = pendingPaths[path];
        pending.writer.observe(eventFlags);
        pending.quiet.start();
        pending.wholeness.reset();
        if (pending.writer.writer == ScreenshotFileWriterState::Writer::closed
            || (eventFlags & FileEventStream::itemRenamed)) {
            // The wait's bound counts from the writer's close, or from the rename that put the
            // file in place.
            pending.attempt = 0;
            pending.readiness = {};
        }
        if (pending.suspended && pending.writer.writer != ScreenshotFileWriterState::Writer::writing)
            resume(path, pending);
    }

    void resume(const QString& path, PendingScreenshotFile& pending)
    {
        pending.suspended = false;
        pending.chain = ++lastChain;
        scheduleReadinessStep(path, pending.chain);
    }

    void processCandidatePath(const QString& candidate, quint32 eventFlags = 0)
    {
        const QString path = FilePaths::standardized(candidate);
        if (!ImageFileTypes::isImagePath(path))
            return;
        // A writer's hidden temporary: the screenshot is the file it is renamed to.
        if (FilePaths::isHidden(path))
            return;
        if (!folderURL || QFileInfo(path).path() != *folderURL)
            return;
        if (ownMoveTargets.remove(path)) {
            knownPaths.insert(path);
            return;
        }
        if (knownPaths.contains(path))
            return;
        // From here on the path is not examined again until the next restart, unless it is given up
        // before its writer wrote it and then written.
        knownPaths.insert(path);
        if (!wasCreatedRecently(path))
            return;
        if (pendingPaths.contains(path))
            return;
        PendingScreenshotFile pending;
        pending.writer.observe(eventFlags);
        pending.quiet.start();
        pending.createdNoEarlierThan = startupDate.addMSecs(-recentCreationToleranceMilliseconds);
        pending.chain = ++lastChain;
        pendingPaths.insert(path, pending);
        scheduleReadinessStep(path, pending.chain);
    }

    bool wasCreatedRecently(const QString& path) const
    {
        const auto attributes = FileAttributes::read(path);
        if (!attributes || !attributes->creationDate)
            return true;
        return *attributes->creationDate >= startupDate.addMSecs(-recentCreationToleranceMilliseconds);
    }

    // Unlike a file that turns up later, a file already in the folder must show that it is recent.
    static bool wasCreatedSince(const QString& path, const QDateTime& since)
    {
        const auto attributes = FileAttributes::read(path);
        return attributes && attributes->creationDate && *attributes->creationDate >= since;
    }

    void scheduleReadinessStep(const QString& path, quint64 chain)
    {
        std::weak_ptr<Core> weakSelf = weak_from_this();
        queue.asyncAfter(readinessStepMilliseconds, [weakSelf, path, chain] {
            if (auto self = weakSelf.lock())
                self->readinessStep(path, chain);
        });
    }

    enum class GiveUp {
        forGood,
        // The file was empty or missing: its writer may yet write it.
        untilWritten,
    };

    // Counts the step and schedules the next, or gives up once `limit` steps were counted.
    void retryOrGiveUp(const QString& path, PendingScreenshotFile& pending, int limit, GiveUp giveUp = GiveUp::forGood)
    {
        if (pending.attempt < limit) {
            ++pending.attempt;
            scheduleReadinessStep(path, pending.chain);
            return;
        }
        pendingPaths.remove(path);
        if (giveUp == GiveUp::untilWritten)
            unwrittenPaths.insert(path);
    }

    // No step counts until the writer's next close or a rename over the file; a file whose writer
    // stays quiet for the whole limit is given up, so nothing is held for ever.
    void suspend(const QString& path, PendingScreenshotFile& pending)
    {
        pending.suspended = true;
        scheduleQuietCheck(path, pending.chain, timing.writerWaitLimit.count());
    }

    void scheduleQuietCheck(const QString& path, quint64 chain, qint64 milliseconds)
    {
        std::weak_ptr<Core> weakSelf = weak_from_this();
        queue.asyncAfter(int(std::clamp<qint64>(milliseconds, 1, std::numeric_limits<int>::max())),
                         [weakSelf, path, chain] {
                             if (auto self = weakSelf.lock())
                                 self->quietCheck(path, chain);
                         });
    }

    void quietCheck(const QString& path, quint64 chain)
    {
        const auto found = pendingPaths.find(path);
        if (found == pendingPaths.end() || found->chain != chain || !found->suspended)
            return;
        const qint64 left = timing.writerWaitLimit.count() - found->quiet.elapsed();
        if (left > 0)
            scheduleQuietCheck(path, chain, left);
        else
            pendingPaths.remove(path);
    }

    // The file's bytes are read again only once it changed.
    static bool isWhole(const QString& path, PendingScreenshotFile& pending)
    {
        const FileChangeStamp stamp = FileChangeStamp::of(path);
        if (!pending.wholeness || !(pending.wholeness->stamp == stamp))
            pending.wholeness = PendingScreenshotFile::Wholeness{stamp, ImageFileCompleteness::isWhole(path)};
        return pending.wholeness->whole;
    }

    void readinessStep(const QString& path, quint64 chain)
    {
        auto found = pendingPaths.find(path);
        if (found == pendingPaths.end()) {
            // A restart cleared the waits of files it now knows: this one's wait goes on afresh. A
            // removed file's wait ends.
            if (!knownPaths.contains(path))
                return;
            PendingScreenshotFile fresh;
            fresh.chain = chain;
            fresh.quiet.start();
            found = pendingPaths.insert(path, fresh);
        }
        PendingScreenshotFile& pending = *found;
        if (pending.chain != chain)
            return;
        using Writer = ScreenshotFileWriterState::Writer;
        // No step counts while a writer holds the file open: its close resumes the wait.
        if (pending.writer.writer == Writer::writing) {
            suspend(path, pending);
            return;
        }
        const auto attributes = FileAttributes::read(path);
        if (!attributes) {
            retryOrGiveUp(path, pending, missingFileAttempts, GiveUp::untilWritten);
            return;
        }
        // Its writer gave it an old modification time before the close: brought back, not new.
        if (pending.createdNoEarlierThan && attributes->creationDate
            && *attributes->creationDate < *pending.createdNoEarlierThan) {
            pendingPaths.remove(path);
            return;
        }
        const bool empty = attributes->size.value_or(0) <= 0;
        if (empty && (pending.writer.writer == Writer::created || pending.writer.writer == Writer::closed)) {
            // Created or closed empty: its writer has yet to write (a tool that opens its file
            // before it grabs the screen, a browser that renames the download over it at the end).
            suspend(path, pending);
            return;
        }
        if (!attributes->size) {
            retryOrGiveUp(path, pending, lastAttempt);
            return;
        }
        pending.readiness = ScreenshotFileReadinessState::observing(pending.readiness, *attributes->size);
        // A file its writer closed is ready at once; any other once its size held still. Either way
        // a picture must be whole: a writer may close a file it opens again to go on.
        const bool sizeReady =
            pending.writer.writer == Writer::closed ? *attributes->size > 0 : pending.readiness.isReady();
        if (!sizeReady) {
            retryOrGiveUp(path, pending, lastAttempt, empty ? GiveUp::untilWritten : GiveUp::forGood);
            return;
        }
        if (!isWhole(path, pending)) {
            retryOrGiveUp(path, pending, lastAttempt);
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
            retryOrGiveUp(path, pending, lastAttempt);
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
                                     FolderLister listImages, ScreenshotWatcherTiming timing)
    : QObject(parent), m_settings(settings), m_isReleaseTestEnabled(configuration.isEnabled()),
      m_resolveFolder(std::move(resolveFolder)),
      m_queue(std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.Watcher"))),
      m_core(std::make_shared<Core>(*m_queue, this, std::move(listImages), picturesFolder, std::move(timing)))
{
}

ScreenshotWatcher::~ScreenshotWatcher()
{
    stop();
    // The core's last steps run on the queue; drop it there, then end the queue.
    m_queue->sync([this] { m_core.reset(); });
}

void ScreenshotWatcher::prepareFirstCheck()
{
    std::shared_ptr<Core> core = m_core;
    m_queue->async([core] { core->prepareFirstCheck(); });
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

bool ScreenshotWatcher::isWaitingFor(const QString& path) const
{
    bool waiting = false;
    const QString standardized = FilePaths::standardized(path);
    std::shared_ptr<Core> core = m_core;
    m_queue->sync([&] { waiting = core->pendingPaths.contains(standardized); });
    return waiting;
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
    // Direct entries only; hidden files are skipped. One entry at a time: a folder of tens of
    // thousands of files leaves no list of all their details behind on the heap.
    QDirIterator entries(folder, QDir::Files | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!ImageFileTypes::isImagePath(path))
            continue;
        const auto attributes = FileAttributes::read(path);
        if (attributes && attributes->isRegularFile)
            paths.append(path);
    }
    return paths;
}
