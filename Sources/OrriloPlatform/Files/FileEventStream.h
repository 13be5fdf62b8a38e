#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DispatchQueue;

// Change events of one folder's direct entries (inotify), delivered on a serial queue. The flags
// carry the meanings the watcher expects: an item was removed, or the folder must be scanned
// again because events were lost (kernel queue overflow), the folder itself went away, or it came
// into being: a folder missing at creation, deleted and created again, moved back, or reached
// through a link that starts to resolve is watched as soon as it exists.
// An entry moved away carries the renamed flag beside the removed one, as an entry moved in carries
// it alone; the two ends of one rename within the folder carry the same cookie, so a file moved
// from one name to another is told from one moved out and another moved in.
// A writer closing a file it had open for writing is a flag of its own: the moment the file is
// whole. Within one event it comes after the creation and writes it merges; a write after a
// close starts a new event, so the order of writes and closes is kept.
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
        itemIsDir = 0x20000,
        itemClosedAfterWrite = 0x800000,
    };

    struct Event
    {
        QString path;
        quint32 flags = 0;
        // The rename's cookie on an entry moved away or in; 0 on any other change.
        quint32 renameCookie = 0;

        bool operator==(const Event&) const = default;
    };
    using Callback = std::function<void(const QList<Event>& events)>;

    // None when the folder cannot be watched (not a folder, no permission, no inotify); the reason
    // then goes to `errorDescription` when given. A missing folder is no failure: the stream waits
    // for it and asks for a rescan once it is there. Changes made after this call are reported
    // once the stream starts. Events are handed over as soon as they are read, never later than
    // `latencySeconds`.
    static std::unique_ptr<FileEventStream> create(const QString& folderPath, double latencySeconds, Callback callback,
                                                   QString* errorDescription = nullptr);
    ~FileEventStream();
    FileEventStream(const FileEventStream&) = delete;
    FileEventStream& operator=(const FileEventStream&) = delete;

    // Starts delivering events on `queue`; false when that fails, when already started or after
    // stop(). Stop the stream before the queue goes away.
    bool start(DispatchQueue& queue);
    // Stops delivery; no callback runs once it returns (from another thread it waits for a running
    // callback to end). Safe to call twice, from any thread and from inside the callback.
    void stop();

    // Turns the whole inotify records at the front of `buffer` into events and removes them from
    // it; an incomplete record stays for the next read. A lost-events or folder-gone record gives
    // one mustScanSubDirs event for the folder; once the folder is gone (`folderGone` set), later
    // records are dropped. With `folderWatch`, records of other watches are dropped too.
    static QList<Event> translate(const QString& folderPath, QByteArray& buffer, bool& folderGone,
                                  std::optional<int> folderWatch = std::nullopt);

private:
    FileEventStream() = default;
    struct State;
    std::shared_ptr<State> m_state;
};
