#include "OrriloPlatform/Files/FileEventStream.h"

#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 watchedChanges = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_DELETE
                                   | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr quint32 folderGoneChanges = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// On the folders where a missing folder may come into being: anything that may bring it.
constexpr quint32 ancestorChanges = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Reads per wake-up: a folder that changes without pause must not hold the queue forever.
constexpr int maximumReadsPerWakeUp = 16;

QString cleanFolderPath(const QString& folderPath) { return QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath()); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The watch, or -1 with the reason in `error`.
int addFolderWatch(int descriptor, const QString& folderPath, int& error)
{
    const QByteArray path = PathEncoding::encode(folderPath);
    const int watch = ::inotify_add_watch(descriptor, path.constData(), watchedChanges | IN_ONLYDIR | IN_EXCL_UNLINK);
    error = watch < 0 ? errno : 0;
    return watch;
}

// Where a change may bring a missing folder into being: the folder in which looking its path up
// stops now, and the folder of each link followed on the way (a link may be made, changed or
// start to resolve). Links are followed as the kernel follows them, from the root.
QStringList foldersOnTheWayTo(const QString& folderPath)
{
    // The kernel gives up after as many links; a loop ends here too.
    constexpr int maximumLinks = 40;
    QStringList folders;
    QStringList rest = folderPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString reached = QStringLiteral("/");
    int links = 0;
    while (!rest.isEmpty()) {
        const QString name = rest.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            reached = QFileInfo(reached).path();
            continue;
        }
        const QString next = reached == QLatin1String("/") ? reached + name : reached + QLatin1Char('/') + name;
        const QByteArray encoded = PathEncoding::encode(next);
        struct stat info = {};
        if (::lstat(encoded.constData(), &info) != 0 || !(S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode))) {
            folders.append(reached);
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            reached = next;
            continue;
        }
        folders.append(reached);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(encoded.constData(), target, sizeof target);
        if (length <= 0 || ++links > maximumLinks)
            break;
        const QString targetPath = PathEncoding::decode(QByteArray(target, length));
        if (targetPath.startsWith(QLatin1Char('/')))
            reached = QStringLiteral("/");
        rest = targetPath.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
    }
    folders.removeDuplicates();
    return folders;
}

} // namespace

struct FileEventStream::State
{
    QString folderPath;
    Callback callback;

    QMutex mutex; // guards the fields up to `notifier`
    int descriptor = -1;
    int watch = -1;
    bool started = false;
    bool stopped = false;
    QPointer<QObject> context;
    QPointer<QSocketNotifier> notifier; // lives on the queue's thread

    // Used on the queue's thread only.
    QByteArray pending;
    bool folderGone = false;
    // While the folder is missing: on the folders where it may come into being.
    QList<int> ancestorWatches;
    // The folder came into being between creation and start: the first delivery asks for a rescan.
    bool announceWhenStarted = false;

    // Watches the folder again once it exists again; until then, the folders where it may come
    // into being. True when the folder is watched again.
    bool watchAgainIfBack();

    void closeDescriptor()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }

    void readEvents();
};

bool FileEventStream::State::watchAgainIfBack()
{
    // Those folders are watched first and the folder is looked for after: a folder that comes into
    // being in between is found either way.
    QList<int> added;
    for (const QString& folder : foldersOnTheWayTo(folderPath)) {
        // A folder that cannot be watched (no read permission) is stood in for by its nearest
        // watchable ancestor.
        for (QString ancestor = folder;; ancestor = QFileInfo(ancestor).path()) {
            const int ancestorWatch =
                ::inotify_add_watch(descriptor, PathEncoding::encode(ancestor).constData(), ancestorChanges);
            if (ancestorWatch >= 0) {
                if (!added.contains(ancestorWatch))
                    added.append(ancestorWatch);
                break;
            }
            if (ancestor == QLatin1String("/"))
                break;
        }
    }
    for (const int stale : std::as_const(ancestorWatches)) {
        if (!added.contains(stale))
            ::inotify_rm_watch(descriptor, stale);
    }
    ancestorWatches = added;

    int error = 0;
    const int folderWatch = addFolderWatch(descriptor, folderPath, error);
    if (folderWatch < 0)
        return false;
    watch = folderWatch;
    folderGone = false;
    // An ancestor watch on the folder itself (a link to a parent) became the folder's own watch.
    for (const int ancestorWatch : std::as_const(ancestorWatches)) {
        if (ancestorWatch != folderWatch)
            ::inotify_rm_watch(descriptor, ancestorWatch);
    }
    ancestorWatches.clear();
    return true;
}

void FileEventStream::State::readEvents()
{
    QList<Event> events;
    {
        QMutexLocker lock(&mutex);
        if (stopped || descriptor < 0)
            return;
        alignas(inotify_event) char chunk[64 * 1024];
        bool failed = false;
        for (int round = 0; round < maximumReadsPerWakeUp; ++round) {
            const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
            if (count > 0) {
                pending.append(chunk, count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            const int error = count < 0 ? errno : EIO;
            SystemLog::log(QStringLiteral("Failed to read file events for %1: %2").arg(folderPath, errorText(error)));
            failed = true;
            break;
        }
        const bool wasGone = folderGone;
        events = translate(folderPath, pending, folderGone, watch);
        if (folderGone && !wasGone && watch >= 0) {
            // A moved folder would go on reporting under its old path.
            ::inotify_rm_watch(descriptor, watch);
            watch = -1;
        }
        // A folder deleted and created again (or moved back) is watched again as soon as it is
        // there; a rescan then finds what arrived in between.
        if (folderGone && watchAgainIfBack())
            events.append(Event{folderPath, mustScanSubDirs});
        if (failed) {
            // Whatever was not read is lost: the folder must be looked at again.
            if (notifier)
                notifier->setEnabled(false);
            pending.clear();
            const bool reported = std::any_of(events.cbegin(), events.cend(),
                                              [](const Event& event) { return event.flags & mustScanSubDirs; });
            if (!reported)
                events.append(Event{folderPath, mustScanSubDirs});
        }
    }
    // Outside the lock: the callback may stop the stream.
    if (!events.isEmpty() && callback)
        callback(events);
}

std::unique_ptr<FileEventStream> FileEventStream::create(const QString& folderPath, double /*latencySeconds*/,
                                                         Callback callback, QString* errorDescription)
{
    if (folderPath.isEmpty()) {
        // An empty path would otherwise stand for the current folder.
        if (errorDescription)
            *errorDescription = errorText(ENOENT);
        return nullptr;
    }
    const QString folder = cleanFolderPath(folderPath);
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        if (errorDescription)
            *errorDescription = errorText(errno);
        return nullptr;
    }
    int error = 0;
    const int watch = addFolderWatch(descriptor, folder, error);
    // A missing folder (or a link that does not resolve yet) is waited for.
    if (watch < 0 && error != ENOENT) {
        if (errorDescription)
            *errorDescription = errorText(error);
        ::close(descriptor);
        return nullptr;
    }
    std::unique_ptr<FileEventStream> stream(new FileEventStream);
    stream->m_state = std::make_shared<State>();
    State& state = *stream->m_state;
    state.folderPath = folder;
    state.callback = std::move(callback);
    state.descriptor = descriptor;
    state.watch = watch;
    if (watch < 0) {
        state.folderGone = true;
        state.announceWhenStarted = state.watchAgainIfBack();
    }
    return stream;
}

FileEventStream::~FileEventStream() { stop(); }

bool FileEventStream::start(DispatchQueue& queue)
{
    const std::shared_ptr<State> state = m_state;
    {
        QMutexLocker lock(&state->mutex);
        if (state->started || state->stopped || state->descriptor < 0)
            return false;
        state->started = true;
        state->context = queue.context();
    }
    bool started = false;
    queue.sync([&] {
        QMutexLocker lock(&state->mutex);
        if (state->stopped || state->descriptor < 0)
            return;
        auto* notifier = new QSocketNotifier(state->descriptor, QSocketNotifier::Read, queue.context());
        const std::weak_ptr<State> weakState = state;
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weakState] {
            // Holding the state keeps it alive even when the callback destroys the stream.
            if (const std::shared_ptr<State> strongState = weakState.lock())
                strongState->readEvents();
        });
        state->notifier = notifier;
        started = notifier->isEnabled();
        if (started && state->announceWhenStarted) {
            state->announceWhenStarted = false;
            QMetaObject::invokeMethod(
                notifier,
                [weakState] {
                    const std::shared_ptr<State> strongState = weakState.lock();
                    if (!strongState)
                        return;
                    {
                        QMutexLocker lock(&strongState->mutex);
                        if (strongState->stopped)
                            return;
                    }
                    if (strongState->callback)
                        strongState->callback({Event{strongState->folderPath, mustScanSubDirs}});
                },
                Qt::QueuedConnection);
        }
    });
    return started;
}

void FileEventStream::stop()
{
    const std::shared_ptr<State> state = m_state;
    if (!state)
        return;
    QPointer<QObject> context;
    {
        QMutexLocker lock(&state->mutex);
        state->stopped = true;
        if (!state->started) {
            state->closeDescriptor();
            return;
        }
        context = state->context;
    }
    const auto tearDown = [state] {
        QMutexLocker lock(&state->mutex);
        if (QSocketNotifier* notifier = state->notifier) {
            notifier->setEnabled(false);
            // Later, not now: this may run inside the notifier's own signal.
            notifier->deleteLater();
            state->notifier = nullptr;
        }
        state->closeDescriptor();
    };
    // Without the queue's context the queue is gone, and its notifier with it.
    if (!context || context->thread() == QThread::currentThread())
        tearDown();
    else
        QMetaObject::invokeMethod(context, tearDown, Qt::BlockingQueuedConnection);
}

QList<FileEventStream::Event> FileEventStream::translate(const QString& folderPath, QByteArray& buffer,
                                                         bool& folderGone, std::optional<int> folderWatch)
{
    const QString folder = cleanFolderPath(folderPath);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QList<Event> events;
    bool mustScanReported = false;
    qsizetype offset = 0;
    while (buffer.size() - offset >= qsizetype(sizeof(inotify_event))) {
        inotify_event record{};
        std::memcpy(&record, buffer.constData() + offset, sizeof record);
        const qsizetype recordSize = qsizetype(sizeof record) + qsizetype(record.len);
        if (buffer.size() - offset < recordSize)
            break;
        const char* name = buffer.constData() + offset + sizeof record;
        offset += recordSize;
        if (folderGone)
            continue;
        // Records of other watches (an ancestor's, or the folder's before it went) say nothing here.
        if (folderWatch && record.wd != *folderWatch && !(record.mask & IN_Q_OVERFLOW))
            continue;

        if (record.mask & (IN_Q_OVERFLOW | folderGoneChanges)) {
            if (record.mask & folderGoneChanges)
                folderGone = true;
            if (!mustScanReported)
                events.append(Event{folder, mustScanSubDirs});
            mustScanReported = true;
            continue;
        }
        const QString entryName = PathEncoding::decode(QByteArray(name, qsizetype(::strnlen(name, record.len))));
        if (entryName.isEmpty())
            continue;

        quint32 flags = 0;
        if (record.mask & (IN_DELETE | IN_MOVED_FROM)) {
            // As both ends of a rename are: a file moved away is told from one deleted.
            flags = (record.mask & IN_MOVED_FROM) ? itemRemoved | itemRenamed : itemRemoved;
        } else {
            if (record.mask & IN_CREATE)
                flags |= itemCreated;
            if (record.mask & IN_MODIFY)
                flags |= itemModified;
            if (record.mask & IN_CLOSE_WRITE)
                flags |= itemClosedAfterWrite;
            if (record.mask & IN_ATTRIB)
                flags |= itemInodeMetaMod;
            if (record.mask & IN_MOVED_TO)
                flags |= itemRenamed;
        }
        if (flags == 0)
            continue;
        flags |= (record.mask & IN_ISDIR) ? itemIsDir : itemIsFile;
        const quint32 renameCookie = (record.mask & (IN_MOVED_FROM | IN_MOVED_TO)) ? record.cookie : 0;

        const QString path = prefix + entryName;
        // Successive changes of one entry, with nothing else between them, make one event; a write
        // after a close does not, or the file would seem closed while written again.
        const bool writtenAfterClose =
            (flags & (itemCreated | itemModified)) && !events.isEmpty() && (events.last().flags & itemClosedAfterWrite);
        if (!(flags & itemRemoved) && !writtenAfterClose && !events.isEmpty() && events.last().path == path
            && !(events.last().flags & (itemRemoved | mustScanSubDirs))) {
            events.last().flags |= flags;
            if (renameCookie != 0)
                events.last().renameCookie = renameCookie;
            continue;
        }
        events.append(Event{path, flags, renameCookie});
    }
    buffer.remove(0, offset);
    return events;
}
