#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>

// Tells when watched files change: written, closed after writing, their attributes changed, or
// replaced or removed at their path. The watch follows the path, not the file: a file replaced at
// it, or created there again after it was removed, is watched on. On the thread that owns it.
class FileChangeWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileChangeWatch(QObject* parent = nullptr);

    void watch(const QString& path);
    void unwatch(const QString& path);
    bool isWatching(const QString& path) const { return m_paths.contains(path); }
    const QSet<QString>& watchedPaths() const { return m_paths; }

signals:
    void changed(const QString& path);

private:
    // Watches the path's file, or while there is none, its folder; true when the file is watched.
    bool follow(const QString& path);
    // Stops watching the folder once no watched path in it lacks its file.
    void releaseFolder(const QString& folder);

    QFileSystemWatcher m_watcher;
    QSet<QString> m_paths;
};
