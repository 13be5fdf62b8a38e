#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>

// Tells when watched files change: written, closed after writing, their attributes changed, or
// replaced or removed at their path. A file replaced at its path is watched on at that path while
// something is there. On the thread that owns it.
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
    QFileSystemWatcher m_watcher;
    QSet<QString> m_paths;
};
