#include "OrriloPlatform/Files/PathWatch.h"

#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file's creation is not told by itself: the file is told once its writer closes it. A
// folder, FIFO or link made at a path is told by its creation, as nothing closes it.
constexpr quint32 entryChanges = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
constexpr quint32 folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// Reads per wake-up: a folder that changes without pause must not hold the thread for ever.
constexpr int maximumReadsPerWakeUp = 16;

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// stat() and lstat() only: nothing at a path is opened.
bool isFolder(const QString& path)
{
    struct stat info = {};
    return ::stat(PathEncoding::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFileEntry(const QString& path)
{
    struct stat info = {};
    return ::lstat(PathEncoding::encode(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

struct Want
{
    QString folder;
    QString name;
    QString path;
};

// The folder to watch for a path and the name in it: the path's own folder, or while that is
// missing, the nearest one on the way that exists, for the next folder down.
Want wantFor(const QString& location, const QString& path)
{
    QString folder = QFileInfo(location).path();
    QString name = QFileInfo(location).fileName();
    while (folder != QLatin1String("/") && !isFolder(folder)) {
        name = QFileInfo(folder).fileName();
        folder = QFileInfo(folder).path();
    }
    return {folder, name, path};
}

} // namespace

PathWatch::PathWatch(QObject* parent) : QObject(parent)
{
    m_descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_descriptor < 0) {
        SystemLog::log(QStringLiteral("Failed to watch for file changes: ") + errorText(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

PathWatch::~PathWatch()
{
    m_notifier.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void PathWatch::setPaths(const QStringList& paths)
{
    QStringList clean;
    for (const QString& path : paths) {
        if (QDir::isAbsolutePath(path))
            clean.append(QDir::cleanPath(path));
    }
    clean.removeDuplicates();
    if (clean == m_paths)
        return;
    m_paths = clean;
    follow();
}

QStringList PathWatch::watchedFolders() const
{
    QStringList folders;
    for (const Folder& folder : m_folders)
        folders.append(folder.path);
    folders.sort();
    return folders;
}

void PathWatch::follow()
{
    if (m_descriptor < 0)
        return;
    QList<Want> wants;
    for (const QString& path : std::as_const(m_paths)) {
        if (path == QLatin1String("/"))
            continue;
        wants.append(wantFor(path, path));
        // A settings file kept elsewhere and linked in changes where the link leads.
        const QString target = QFileInfo(path).symLinkTarget();
        if (!target.isEmpty() && target != path)
            wants.append(wantFor(target, path));
    }
    QHash<int, Folder> next;
    QHash<QString, int> watches;
    for (const Want& want : std::as_const(wants)) {
        auto known = watches.constFind(want.folder);
        int watch = known == watches.cend() ? -1 : *known;
        if (known == watches.cend()) {
            watch = ::inotify_add_watch(m_descriptor, PathEncoding::encode(want.folder).constData(),
                                        entryChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
            watches.insert(want.folder, watch);
            // A folder gone meanwhile is looked for again at its next change; anything else is
            // told once.
            if (watch < 0 && errno != ENOENT && errno != ENOTDIR && !m_failedFolders.contains(want.folder)) {
                m_failedFolders.insert(want.folder);
                SystemLog::log(QStringLiteral("Failed to watch ") + want.folder + QStringLiteral(" for changes: ")
                               + errorText(errno));
            }
        }
        if (watch < 0)
            continue;
        Folder& folder = next[watch];
        if (folder.path.isEmpty())
            folder.path = want.folder;
        QStringList& forName = folder.names[want.name];
        if (!forName.contains(want.path))
            forName.append(want.path);
    }
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        if (!next.contains(it.key()))
            ::inotify_rm_watch(m_descriptor, it.key());
    }
    m_folders = std::move(next);
}

void PathWatch::readEvents()
{
    QStringList changedPaths;
    bool lostEvents = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (int read = 0; read < maximumReadsPerWakeUp; ++read) {
        const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                lostEvents = true;
                continue;
            }
            // Watches this object gave up itself are no longer known.
            const auto folder = m_folders.constFind(event->wd);
            if (folder == m_folders.cend())
                continue;
            if (event->mask & folderGone) {
                for (const QStringList& paths : folder->names)
                    changedPaths += paths;
                continue;
            }
            if (event->len == 0 || !(event->mask & entryChanges))
                continue;
            const QString name = PathEncoding::decode(event->name);
            const auto paths = folder->names.constFind(name);
            if (paths == folder->names.cend())
                continue;
            if ((event->mask & IN_CREATE) && !(event->mask & IN_ISDIR)
                && isRegularFileEntry(folder->path + QLatin1Char('/') + name))
                continue;
            changedPaths += *paths;
        }
    }
    if (lostEvents)
        changedPaths = m_paths;
    if (changedPaths.isEmpty())
        return;
    changedPaths.removeDuplicates();
    // Before anyone looks: a folder that came into being is watched before its contents are read.
    follow();
    emit changed(changedPaths);
}
