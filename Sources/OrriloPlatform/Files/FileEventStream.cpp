#include "OrriloPlatform/Files/FileEventStream.h"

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
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr quint32 watchedChanges = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_DELETE
                                   | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr quint32 folderGoneChanges = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// On the nearest existing ancestor of a folder that went away: anything that may bring it back.
constexpr quint32 ancestorChanges = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Reads per wake-up: a folder that changes without pause must not hold the queue forever.
constexpr int maximumReadsPerWakeUp = 16;

QString cleanFolderPath(const QString& folderPath) { return QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath()); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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
    int ancestorWatch = -1; // while the folder is gone: on its nearest existing ancestor

    // Watches the folder again once it exists again; until then, its nearest existing ancestor.
    // True when the folder is watched again.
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
    const int folderWatch = ::inotify_add_watch(descriptor, QFile::encodeName(folderPath).constData(),
                                                watchedChanges | IN_ONLYDIR | IN_EXCL_UNLINK);
    if (folderWatch >= 0) {
        watch = folderWatch;
        folderGone = false;
        if (ancestorWatch >= 0)
            ::inotify_rm_watch(descriptor, ancestorWatch);
        ancestorWatch = -1;
        return true;
    }
    // The ancestor itself may have gone too, or a folder on the way back may have appeared.
    for (QString ancestor = QFileInfo(folderPath).path();; ancestor = QFileInfo(ancestor).path()) {
        const int added = ::inotify_add_watch(descriptor, QFile::encodeName(ancestor).constData(), ancestorChanges);
        if (added >= 0) {
            if (ancestorWatch >= 0 && ancestorWatch != added)
                ::inotify_rm_watch(descriptor, ancestorWatch);
            ancestorWatch = added;
            break;
        }
        if (ancestor == QLatin1String("/"))
            break;
    }
    return false;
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
    const int watch = ::inotify_add_watch(descriptor, QFile::encodeName(folder).constData(),
                                          watchedChanges | IN_ONLYDIR | IN_EXCL_UNLINK);
    if (watch < 0) {
        if (errorDescription)
            *errorDescription = errorText(errno);
        ::close(descriptor);
        return nullptr;
    }
    std::unique_ptr<FileEventStream> stream(new FileEventStream);
    stream->m_state = std::make_shared<State>();
    stream->m_state->folderPath = folder;
    stream->m_state->callback = std::move(callback);
    stream->m_state->descriptor = descriptor;
    stream->m_state->watch = watch;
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
        const QString entryName = QFile::decodeName(QByteArray(name, qsizetype(::strnlen(name, record.len))));
        if (entryName.isEmpty())
            continue;

        quint32 flags = 0;
        if (record.mask & (IN_DELETE | IN_MOVED_FROM)) {
            flags = itemRemoved;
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

        const QString path = prefix + entryName;
        // Successive changes of one entry, with nothing else between them, make one event; a write
        // after a close does not, or the file would seem closed while written again.
        const bool writtenAfterClose =
            (flags & (itemCreated | itemModified)) && !events.isEmpty() && (events.last().flags & itemClosedAfterWrite);
        if (!(flags & itemRemoved) && !writtenAfterClose && !events.isEmpty() && events.last().path == path
            && !(events.last().flags & (itemRemoved | mustScanSubDirs))) {
            events.last().flags |= flags;
            continue;
        }
        events.append(Event{path, flags});
    }
    buffer.remove(0, offset);
    return events;
}
