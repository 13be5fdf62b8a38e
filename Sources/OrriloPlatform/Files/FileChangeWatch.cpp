#include "OrriloPlatform/Files/FileChangeWatch.h"

#include <QStringList>

FileChangeWatch::FileChangeWatch(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        if (!m_paths.contains(path))
            return;
        // A file replaced or removed at its path ended its watch: the path's new file, if any, is
        // watched from here on.
        if (!m_watcher.files().contains(path))
            m_watcher.addPath(path);
        emit changed(path);
    });
}

void FileChangeWatch::watch(const QString& path)
{
    m_paths.insert(path);
    if (!m_watcher.files().contains(path))
        m_watcher.addPath(path);
}

void FileChangeWatch::unwatch(const QString& path)
{
    if (!m_paths.remove(path))
        return;
    m_watcher.removePath(path);
}
