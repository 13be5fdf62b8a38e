#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <memory>

// Tells when what lies at any of a set of paths changes: a file written and closed, replaced
// (renamed over), removed, made anew as another kind of file (a FIFO, a link), its attributes
// changed; a folder made, removed or renamed. It watches the folders that hold the paths, never
// the paths themselves, so nothing at a path is ever opened (a FIFO cannot stall it) and a file
// replaced at its path goes on being watched. A path whose folder is missing is watched through
// the nearest folder that exists, and followed down as the folders on the way come into being. A
// path that is a link is watched where the link leads, too.
// A file made at a path is told once its writer closes it, not while it is still empty. On the
// thread that owns it.
class PathWatch : public QObject
{
    Q_OBJECT

public:
    explicit PathWatch(QObject* parent = nullptr);
    ~PathWatch() override;

    // Watches these paths (absolute) from now on, instead of the earlier ones.
    void setPaths(const QStringList& paths);
    const QStringList& paths() const { return m_paths; }
    // The folders watched now, for the paths as things stand.
    QStringList watchedFolders() const;

signals:
    // Something at these paths changed (or may have: the kernel lost events).
    void changed(const QStringList& paths);

private:
    struct Folder
    {
        QString path;
        // The names of interest in the folder, each with the watched paths it stands for.
        QHash<QString, QStringList> names;
    };

    // Watches the folders the paths need as things stand now.
    void follow();
    void readEvents();

    QStringList m_paths;
    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, Folder> m_folders;
    // Folders that could not be watched, told once each.
    QSet<QString> m_failedFolders;
};
