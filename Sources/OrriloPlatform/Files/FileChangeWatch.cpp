#include "OrriloPlatform/Files/FileChangeWatch.h"

#include <QFileInfo>
#include <QStringList>

FileChangeWatch::FileChangeWatch(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        if (!m_paths.contains(path))
            return;
        // A file replaced or removed at its path ended its watch: the path's new file, when there
        // is one, is watched from here on.
        follow(path);
        emit changed(path);
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        for (const QString& path : QSet<QString>(m_paths)) {
            if (QFileInfo(path).path() != folder || m_watcher.files().contains(path))
                continue;
            // A file back at a path whose file had gone.
            if (follow(path))
                emit changed(path);
        }
        releaseFolder(folder);
    });
}

void FileChangeWatch::watch(const QString& path)
{
    if (m_paths.contains(path))
        return;
    m_paths.insert(path);
    follow(path);
}

void FileChangeWatch::unwatch(const QString& path)
{
    if (!m_paths.remove(path))
        return;
    m_watcher.removePath(path);
    releaseFolder(QFileInfo(path).path());
}

bool FileChangeWatch::follow(const QString& path)
{
    if (m_watcher.files().contains(path))
        return true;
    if (QFileInfo::exists(path) && m_watcher.addPath(path))
        return true;
    // Nothing there now: its folder tells when something arrives.
    const QString folder = QFileInfo(path).path();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    return false;
}

void FileChangeWatch::releaseFolder(const QString& folder)
{
    if (!m_watcher.directories().contains(folder))
        return;
    for (const QString& path : std::as_const(m_paths))
        if (QFileInfo(path).path() == folder && !m_watcher.files().contains(path))
            return;
    m_watcher.removePath(folder);
}
