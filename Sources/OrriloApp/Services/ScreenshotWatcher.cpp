#include "Services/ScreenshotWatcher.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileEventStream.h"
#include "OrriloPlatform/Files/FileIdentity.h"
#include "OrriloPlatform/Files/FolderListing.h"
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
// A file made at the path of a known file moved aside this recently replaces it: the same
// screenshot, written anew.
constexpr qint64 replacementWindowMilliseconds = 2000;

// A listing this long leaves enough behind on the heaps to be worth handing back.
constexpr qsizetype largeListingFiles = 1000;

bool isSettled(const FileChangeStamp& stamp)
{
    const qint64 modified = stamp.modificationSeconds * 1000 + stamp.modificationNanoseconds / 1'000'000;
    return QDateTime::currentMSecsSinceEpoch() - modified > folderStampSettleMilliseconds;
}

FileIdentity identityOf(const QString& path) { return FileIdentity::of(path).value_or(FileIdentity{}); }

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
    // The paths seen in the folder, with the file each led to when last looked at (an unknown one
    // for a path Orrilo is about to move a file to).
    QHash<QString, FileIdentity> knownFiles;
    QHash<QString, PendingScreenshotFile> pendingPaths;
    // Known paths given up while their files were empty or missing: once written or renamed over,
    // they are looked at afresh.
    QSet<QString> unwrittenPaths;
    // Known files that another program moved aside within the folder, under a name no screenshot
    // has: while that file is there, a new file at the old path soon after is the same screenshot
    // written anew (ImageMagick's mogrify keeps the old file beside until the new one is written).
    struct MovedAside
    {
        QString asidePath;
        QElapsedTimer since;
    };
    QHash<QString, MovedAside> movedAside;
    // Known paths whose file was replaced by another (saved over by a rename, or made anew after a
    // move aside) and whose rewrite is still to be told.
    QSet<QString> replacedPaths;
    // The last entry moved away, until the other end of its rename shows (or never does: moved out
    // of the folder, or into the Trash).
    struct MoveAway
    {
        quint32 cookie = 0;
        QString path;
        // The file's identity when it was a known file that no wait holds; none otherwise.
        std::optional<FileIdentity> settledFile;
    };
    std::optional<MoveAway> lastMoveAway;
    // Known paths given up before they were whole or decided, with their stamps then. Without the
    // folder's events nothing tells of their writers: a rescan that finds one changed looks at it
    // afresh.
    QHash<QString, FileChangeStamp> givenUpStamps;
    quint64 lastChain = 0;
    // Where Orrilo's own renames put files: the next sighting of each is that file, no new one,
    // even after the removal event of an earlier file at the path.
    QSet<QString> ownMoveTargets;
    // The folder's stamp as it was just before its last listing; none until it has been listed.
    std::optional<FileChangeStamp> listedStamp;

    const StreamMaker makeStream;

    Core(DispatchQueue& watcherQueue, ScreenshotWatcher* watcher, FolderLister lister, const QString& pictures,
         ScreenshotWatcherTiming watcherTiming, StreamMaker streamMaker)
        : queue(watcherQueue), owner(watcher), listImages(std::move(lister)), picturesFolder(pictures),
          timing(std::move(watcherTiming)), makeStream(std::move(streamMaker))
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

    // A listed image file: its path and its identity as the listing gave it.
    struct ListedFile
    {
        QString path;
        FileIdentity identity;
    };

    // Taken before the listing, so a change made while it runs shows at the next check.
    QList<ListedFile> listFolder(const QString& folder)
    {
        const FileChangeStamp stamp = FileChangeStamp::of(folder);
        listedStamp = isSettled(stamp) ? std::optional(stamp) : std::nullopt;
        QList<ListedFile> listed;
        const QDir directory(folder);
        for (FolderEntry& entry : listImages(folder))
            listed.append(ListedFile{directory.filePath(entry.name), entry.identity});
        return listed;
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
            if (!stream && startStream(createStream(folder, false), folder, false))
                scan();
            return;
        }
        stopStream();
        // The folder's events are asked for before it is listed: a file made while the listing runs
        // is in the one or the other. They are delivered once the listing is done.
        std::unique_ptr<FileEventStream> created = createStream(folder, true);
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
        knownFiles.clear();
        unwrittenPaths.clear();
        givenUpStamps.clear();
        movedAside.clear();
        replacedPaths.clear();
        lastMoveAway.reset();
        QStringList candidates;
        qsizetype listedFiles = 0;
        {
            const QList<ListedFile> listed = listFolder(folder);
            listedFiles = listed.size();
            for (const ListedFile& file : listed) {
                if (newSince && wasCreatedSince(file.path, *newSince))
                    candidates.append(file.path);
                else
                    // Without events only the listings tell a name used again by another file, and
                    // a file's birth tells it where the file system gives the new file the old
                    // inode: it is taken now, once.
                    knownFiles.insert(file.path,
                                      created ? file.identity : FileIdentity::of(file.path).value_or(file.identity));
            }
        }
        pendingPaths.clear();
        startStream(std::move(created), folder, true);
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
    std::unique_ptr<FileEventStream> createStream(const QString& folder, bool logFailure)
    {
        std::weak_ptr<Core> weakSelf = weak_from_this();
        QString error;
        auto created = makeStream(
            folder,
            [weakSelf](const QList<FileEventStream::Event>& events) {
                if (auto self = weakSelf.lock())
                    self->handleFileEvents(events);
            },
            &error);
        if (!created && logFailure)
            SystemLog::log(QStringLiteral("Failed to create FSEvent stream for ") + folder + QStringLiteral(": ")
                           + error);
        return created;
    }

    bool startStream(std::unique_ptr<FileEventStream> created, const QString& folder, bool logFailure)
    {
        if (!created)
            return false;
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

    // Lists the folder and looks at what is new in it. With `checkIdentities` (no events, or events
    // lost) the listing alone tells what became of the known files: a known name on another file
    // is a new file, and a known file under another name was renamed.
    void scan(bool checkIdentities = false)
    {
        if (!folderURL)
            return;
        qsizetype listedFiles = 0;
        {
            const QList<ListedFile> listed = listFolder(*folderURL);
            listedFiles = listed.size();
            if (checkIdentities)
                followIdentities(listed);
            forgetRemovedPaths(listed);
            lookAgainAtChangedGivenUpPaths();
            for (const ListedFile& file : listed)
                processCandidatePath(file.path);
        }
        releaseListingMemory(listedFiles);
    }

    // Forgets the path and what the watcher knew of its file: a file there is looked at as new.
    void forget(const QString& path)
    {
        knownFiles.remove(path);
        unwrittenPaths.remove(path);
        givenUpStamps.remove(path);
        replacedPaths.remove(path);
    }

    // A known file whose wait is over and that was decided: one that moves is followed.
    bool isSettledKnownFile(const QString& path) const
    {
        return knownFiles.contains(path) && !pendingPaths.contains(path) && !ownMoveTargets.contains(path)
               && !unwrittenPaths.contains(path) && !givenUpStamps.contains(path) && isCandidateName(path);
    }

    // What the listing says of the known files, by their identities. Only files whose names stayed
    // on their inodes are examined, and only where their births were taken: the file system may
    // hand a new file the inode of one just deleted.
    void followIdentities(const QList<ListedFile>& listed)
    {
        QHash<QString, quint64> listedInodes;
        listedInodes.reserve(listed.size());
        for (const ListedFile& file : listed)
            listedInodes.insert(FilePaths::standardized(file.path), file.identity.inode);
        // Known files no longer under their names, by inode: each may have been renamed.
        QHash<quint64, std::pair<QString, FileIdentity>> departed;
        // Known names that hold another file now.
        QStringList replaced;
        for (auto it = knownFiles.cbegin(); it != knownFiles.cend(); ++it) {
            const FileIdentity& known = it.value();
            if (!known.isKnown() || pendingPaths.contains(it.key()) || ownMoveTargets.contains(it.key()))
                continue;
            const auto found = listedInodes.constFind(it.key());
            if (found != listedInodes.cend() && *found == known.inode) {
                if (known.birthNanoseconds == 0)
                    continue;
                const auto now = FileIdentity::of(it.key());
                if (now && now->inode == known.inode && !now->isSameFileAs(known))
                    replaced.append(it.key());
                continue;
            }
            if (isSettledKnownFile(it.key()))
                departed.insert(known.inode, {it.key(), known});
            if (found != listedInodes.cend())
                replaced.append(it.key());
        }
        for (const QString& path : std::as_const(replaced))
            forget(path);
        if (departed.isEmpty())
            return;
        for (const ListedFile& file : listed) {
            const QString path = FilePaths::standardized(file.path);
            const auto from = departed.constFind(file.identity.inode);
            if (from == departed.cend() || knownFiles.contains(path) || !isCandidateName(path))
                continue;
            const auto [source, identity] = *from;
            const auto now = FileIdentity::of(path);
            if (!now || !now->isSameFileAs(identity))
                continue;
            departed.erase(from);
            forget(source);
            knownFiles.insert(path, *now);
            reportRename(source, path);
        }
    }

    // A file given up while its writer was slow (a tool that makes its file and grabs the screen
    // only then, a large picture on a busy machine) is the same file once written: the rescan that
    // finds it changed takes it as a candidate again. The paths taken up again.
    QStringList lookAgainAtChangedGivenUpPaths()
    {
        QStringList changed;
        for (auto it = givenUpStamps.begin(); it != givenUpStamps.end();) {
            if (pendingPaths.contains(it.key())) {
                it = givenUpStamps.erase(it);
                continue;
            }
            const FileChangeStamp now = FileChangeStamp::of(it.key());
            if (!now.exists || now == it.value()) {
                ++it;
                continue;
            }
            changed.append(it.key());
            knownFiles.remove(it.key());
            unwrittenPaths.remove(it.key());
            it = givenUpStamps.erase(it);
        }
        return changed;
    }

    // A removal whose event was lost (the queue overflowed, or the folder was not watched) would
    // keep its path known, and a screenshot saved later under the same name would never show. Known
    // paths the folder no longer holds are forgotten; while the folder itself is missing nothing is.
    void forgetRemovedPaths(const QList<ListedFile>& listed)
    {
        if (!FileAttributes::exists(*folderURL))
            return;
        QSet<QString> present;
        for (const ListedFile& file : listed)
            present.insert(FilePaths::standardized(file.path));
        for (auto it = knownFiles.begin(); it != knownFiles.end();) {
            if (present.contains(it.key()) || pendingPaths.contains(it.key()) || ownMoveTargets.contains(it.key())
                || FileAttributes::exists(it.key())) {
                ++it;
            } else {
                givenUpStamps.remove(it.key());
                replacedPaths.remove(it.key());
                it = knownFiles.erase(it);
            }
        }
    }

    // A new entry, a removed one, a folder deleted and made again all change the folder's stamp;
    // without such a change a listing would find nothing the last one did not, while the folder's
    // events tell of its files' writers. Without events, a file given up while it was being written
    // is looked at again once it changed; nothing else is examined.
    void scanIfChanged()
    {
        if (folderURL && listedStamp && FileChangeStamp::of(*folderURL) == *listedStamp) {
            if (!stream)
                for (const QString& path : lookAgainAtChangedGivenUpPaths())
                    processCandidatePath(path);
            return;
        }
        scan(!stream);
    }

    void handleFileEvents(const QList<FileEventStream::Event>& events)
    {
        for (const FileEventStream::Event& event : events) {
            if (event.flags & FileEventStream::mustScanSubDirs) {
                forgetWriters();
                scan(true);
                continue;
            }
            const QString path = FilePaths::standardized(event.path);
            if (event.flags & FileEventStream::itemRemoved) {
                if (event.flags & FileEventStream::itemRenamed)
                    lastMoveAway =
                        MoveAway{event.renameCookie, path,
                                 isSettledKnownFile(path) ? std::optional(knownFiles.value(path)) : std::nullopt};
                // The file a known one was moved aside to is gone: a new file at the old path is new.
                movedAside.removeIf([&](const auto& entry) { return entry.value().asidePath == path; });
                forget(path);
                pendingPaths.remove(path);
                continue;
            }
            if ((event.flags & FileEventStream::itemRenamed) && followMoveWithinFolder(path, event.renameCookie))
                continue;
            if (pendingPaths.contains(path) && !ownMoveTargets.contains(path)) {
                observeWriter(path, event.flags);
                continue;
            }
            constexpr quint32 written = FileEventStream::itemCreated | FileEventStream::itemModified
                                        | FileEventStream::itemClosedAfterWrite | FileEventStream::itemRenamed;
            if ((event.flags & written) && unwrittenPaths.remove(path)) {
                knownFiles.remove(path);
                givenUpStamps.remove(path);
            } else if (!knownFiles.contains(path) && takeReplacement(path)) {
                // Its rewrite is told once the new file is closed.
                knownFiles.insert(path, identityOf(path));
                replacedPaths.insert(path);
                if (event.flags & (FileEventStream::itemClosedAfterWrite | FileEventStream::itemRenamed))
                    reportRewrite(path, event.flags);
                continue;
            } else if (isRewriteOfKnownFile(path, event.flags)) {
                reportRewrite(path, event.flags);
                continue;
            }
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

    // An image file directly in the watched folder, not hidden: what may be a screenshot.
    bool isCandidateName(const QString& path) const
    {
        // A writer's hidden temporary: the screenshot is the file it is renamed to.
        return ImageFileTypes::isImagePath(path) && !FilePaths::isHidden(path) && folderURL
               && QFileInfo(path).path() == *folderURL;
    }

    // A file the watcher knows, written and closed in place or replaced by a rename over it (an
    // image editor saving over it, a tool that writes its file again): no new screenshot, but its
    // picture is another. Orrilo's own renames and a file whose first wait is under way or was
    // given up are not such a rewrite.
    bool isRewriteOfKnownFile(const QString& path, quint32 eventFlags) const
    {
        constexpr quint32 rewritten = FileEventStream::itemClosedAfterWrite | FileEventStream::itemRenamed;
        return (eventFlags & rewritten) && isSettledKnownFile(path);
    }

    // The other end of a rename whose first end moved a known file away: a file moved from one name
    // to another within the folder is the same file. Under a screenshot's name it keeps its item
    // (true: nothing else is to be done); under another name (a backup's, a hidden one) it was moved
    // aside, and a new file at its old name is the screenshot written anew. Orrilo's own renames are
    // neither; a file moved out of the folder (another folder, the Trash) has no other end here, and
    // a new file at its name is a new screenshot.
    bool followMoveWithinFolder(const QString& path, quint32 cookie)
    {
        if (cookie == 0 || !lastMoveAway || lastMoveAway->cookie != cookie)
            return false;
        const MoveAway from = *std::exchange(lastMoveAway, std::nullopt);
        if (!from.settledFile || ownMoveTargets.contains(path) || !folderURL || QFileInfo(path).path() != *folderURL)
            return false;
        if (!isCandidateName(path)) {
            QElapsedTimer since;
            since.start();
            movedAside.insert(from.path, MovedAside{path, since});
            return false;
        }
        forget(path);
        pendingPaths.remove(path);
        knownFiles.insert(path, FileIdentity::of(path).value_or(*from.settledFile));
        reportRename(from.path, path);
        return true;
    }

    // Whether a file that turned up at the path replaces the known file moved aside from it just
    // before, whose moved-aside file is still there (ImageMagick writes the file anew and then
    // removes the old one).
    bool takeReplacement(const QString& path)
    {
        const auto found = movedAside.find(path);
        if (found == movedAside.end())
            return false;
        const bool replaces = found->since.elapsed() <= replacementWindowMilliseconds;
        movedAside.erase(found);
        // Nobody waits longer than that: the others go too.
        movedAside.removeIf(
            [](const auto& entry) { return entry.value().since.elapsed() > replacementWindowMilliseconds; });
        return replaces && isCandidateName(path);
    }

    void reportRewrite(const QString& path, quint32 eventFlags)
    {
        // Saved over by a rename, or made anew after a move aside: another file than before.
        const bool replaced = replacedPaths.remove(path) || (eventFlags & FileEventStream::itemRenamed);
        if (replaced)
            knownFiles.insert(path, identityOf(path));
        QPointer<ScreenshotWatcher> watcher = owner;
        QMetaObject::invokeMethod(
            qApp,
            [watcher, path, replaced] {
                if (watcher)
                    emit watcher->onScreenshotRewritten(path, replaced);
            },
            Qt::QueuedConnection);
    }

    void reportRename(const QString& from, const QString& to)
    {
        QPointer<ScreenshotWatcher> watcher = owner;
        QMetaObject::invokeMethod(
            qApp,
            [watcher, from, to] {
                if (watcher)
                    emit watcher->onScreenshotRenamed(from, to);
            },
            Qt::QueuedConnection);
    }

    // A path the application hands back to be looked at as a new file.
    void examineAsNew(const QString& candidate)
    {
        const QString path = FilePaths::standardized(candidate);
        if (pendingPaths.contains(path) || ownMoveTargets.contains(path))
            return;
        forget(path);
        processCandidatePath(path);
    }

    void processCandidatePath(const QString& candidate, quint32 eventFlags = 0)
    {
        const QString path = FilePaths::standardized(candidate);
        if (!isCandidateName(path))
            return;
        if (ownMoveTargets.remove(path)) {
            knownFiles.insert(path, identityOf(path));
            return;
        }
        if (knownFiles.contains(path))
            return;
        // A rescan finding the new file at a known file's path before its events are handled: the
        // events tell its rewrite.
        if (takeReplacement(path)) {
            knownFiles.insert(path, identityOf(path));
            replacedPaths.insert(path);
            return;
        }
        // From here on the path is not examined again until the next restart, unless it is given up
        // before its writer wrote it and then written, or its name comes to hold another file.
        knownFiles.insert(path, identityOf(path));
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
        giveUpOn(path);
        if (giveUp == GiveUp::untilWritten)
            unwrittenPaths.insert(path);
    }

    void giveUpOn(const QString& path)
    {
        pendingPaths.remove(path);
        givenUpStamps.insert(path, FileChangeStamp::of(path));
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
            giveUpOn(path);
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
            if (!knownFiles.contains(path))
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
            givenUpStamps.remove(path);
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
                                     FolderLister listImages, ScreenshotWatcherTiming timing, StreamMaker makeStream)
    : QObject(parent), m_settings(settings), m_isReleaseTestEnabled(configuration.isEnabled()),
      m_resolveFolder(std::move(resolveFolder)),
      m_queue(std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.Watcher"))),
      m_core(std::make_shared<Core>(*m_queue, this, std::move(listImages), picturesFolder, std::move(timing),
                                    makeStream ? std::move(makeStream) : &ScreenshotWatcher::makeFileEventStream))
{
}

std::unique_ptr<FileEventStream> ScreenshotWatcher::makeFileEventStream(const QString& folder,
                                                                        FileEventStream::Callback callback,
                                                                        QString* errorDescription)
{
    return FileEventStream::create(folder, streamLatencySeconds, std::move(callback), errorDescription);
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
        if (!core->knownFiles.contains(standardized))
            core->knownFiles.insert(standardized, FileIdentity{});
        core->ownMoveTargets.insert(standardized);
    });
}

void ScreenshotWatcher::examineAsNew(const QString& path)
{
    std::shared_ptr<Core> core = m_core;
    m_queue->async([core, path] { core->examineAsNew(path); });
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

QList<FolderEntry> ScreenshotWatcher::existingImageFiles(const QString& folder)
{
    // Direct entries only, links and hidden files skipped; a name that is no UTF-8 is listed too.
    // The listing's own kinds and inodes: a folder of tens of thousands of files costs no call per
    // file, and leaves no list of their details behind.
    QList<FolderEntry> files = FolderListing::entries(folder).value_or(QList<FolderEntry>());
    files.removeIf([](const FolderEntry& entry) {
        return entry.kind != FileEntry::Kind::regularFile || entry.name.startsWith(QLatin1Char('.'))
               || !ImageFileTypes::isImagePath(entry.name);
    });
    return files;
}

QStringList ScreenshotWatcher::existingImagePaths(const QString& folder)
{
    QStringList paths;
    const QDir directory(folder);
    for (const FolderEntry& entry : existingImageFiles(folder))
        paths.append(directory.filePath(entry.name));
    return paths;
}
