#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class DispatchQueue;

// Change events of one folder's direct entries (inotify), delivered on a serial queue. The flags
// carry the meanings the watcher expects: an item was removed, or the folder must be scanned
// again because events were lost (kernel queue overflow) or the folder itself went away.
class FileEventStream
{
public:
    enum Flag : quint32 {
        mustScanSubDirs = 0x1,
        itemCreated = 0x100,
        itemRemoved = 0x200,
        itemInodeMetaMod = 0x400,
        itemRenamed = 0x800,
        itemModified = 0x1000,
        itemIsFile = 0x10000,
    };

    struct Event
    {
        QString path;
        quint32 flags = 0;
    };
    using Callback = std::function<void(const QList<Event>& events)>;

    // None when the folder cannot be watched (missing, not a folder, no inotify).
    static std::unique_ptr<FileEventStream> create(const QString& folderPath, double latencySeconds, Callback callback);
    ~FileEventStream();

    // Starts delivering events on `queue`; false when that fails.
    bool start(DispatchQueue& queue);
    // Stops delivery; no callback runs once it returns. Safe to call twice and from the queue.
    void stop();

private:
    FileEventStream() = default;
    struct State;
    std::shared_ptr<State> m_state;
};
