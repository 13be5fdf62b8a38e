#pragma once

#include "OrriloPlatform/Files/FileEventStream.h"
#include "OrriloPlatform/Files/FolderEntry.h"
#include "Services/ScreenshotFolder.h"
#include "Services/ScreenshotWatcherTiming.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class DispatchQueue;
class OrriloReleaseTestConfiguration;

// Reports each new screenshot in the screenshot folder once, on the GUI thread, with the
// identifier of the display under the pointer. It learns of files from the folder's change events
// and from a periodic rescan, and waits until a file is completely written before it decides: a
// file the events showed being written until its writer closes it, any other until its size holds
// still; a PNG or JPEG also until its bytes are whole. A file created or closed empty waits for
// its writer to write it (a tool that opens its file before it grabs the screen, a browser that
// renames the finished download over it); one given up while empty or missing is looked at again
// once it is written or renamed over. Hidden files are never screenshots, and a file whose
// modification time is old was brought back, not made now.
// Paths are compared and reported in their standardised spelling, however the folder was given.
// The periodic check costs a few stat calls while nothing changes: it lists the folder again only
// when the folder's identity or modification time differs from the last listing.
// A folder that does not exist yet is watched for: once it comes into being (made, made again, or
// reached through a link that starts to resolve) its files are seen at once, as new files. When
// changed settings move the watcher to another folder, the files saved there since that change
// are new; older ones are not.
// A folder whose change events cannot be had (the system's limit of inotify instances reached) is
// listed at a tick of the location poll when it changed, and its events are asked for again at
// each tick.
// A file is known by what the file system says it is (its device and inode, and its birth), not by
// its name: a file renamed within the folder by another program is reported as renamed, and a new
// file under a known name is a new screenshot, also when the folder's events are missing or lost
// and only a listing tells. A file the watcher knows that is rewritten in place and closed,
// replaced by a rename over it, or moved aside within the folder under a name no screenshot has and
// made anew at its path within two seconds while the moved-aside file is still there (ImageMagick's
// mogrify), is no new screenshot: it is reported as rewritten, so that its picture is read again. A file moved out of
// the folder (into the Trash, or elsewhere) is gone, and a new file under its name is new.
class ScreenshotWatcher : public QObject
{
    Q_OBJECT

public:
    using FolderResolver = std::function<ScreenshotFolder()>;
    // The image files directly in a folder; existingImageFiles() unless a test counts the listings.
    using FolderLister = std::function<QList<FolderEntry>(const QString& folder)>;
    // Makes the folder's event stream; makeFileEventStream() unless a test makes it fail.
    using StreamMaker = std::function<std::unique_ptr<FileEventStream>(
        const QString& folder, FileEventStream::Callback callback, QString* errorDescription)>;

    // Watches the folder that `resolveFolder` finds (the application gives it the settings'
    // resolver); the configuration sets the rescan interval. The user's Pictures folder tells which
    // folders a screenshot tool keeps for screenshots alone.
    ScreenshotWatcher(AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                      const QString& picturesFolder, FolderResolver resolveFolder, QObject* parent = nullptr,
                      FolderLister listImages = &ScreenshotWatcher::existingImageFiles,
                      ScreenshotWatcherTiming timing = {}, StreamMaker makeStream = {});
    ~ScreenshotWatcher() override;

    void restartWatcher(bool force);
    void startPollingForLocationChanges();
    void scanDirectoryForNewScreenshots();
    // One tick of the location poll: follows a moved folder, and rescans only a folder that changed
    // since it was last listed. Returns once the check is queued.
    void checkForLocationChanges();
    void stop();
    // Orrilo itself is about to move a file to this path (a rename): the file is not reported as a
    // new screenshot, whatever the order in which the folder's events for the move arrive. Returns
    // once the watcher knows the path.
    void markPathKnown(const QString& path);
    // Looks at the file as at a new one: the application hands back a file the watcher reported as
    // rewritten or renamed when the library holds no screenshot of it. Returns once queued.
    void examineAsNew(const QString& path);
    // Loads, on the watcher's queue, what the first check of a new file would load while the user
    // waits for it: the screenshot tools' file names in the user's language and their patterns,
    // the folders only screenshots go to, the code that reads a file's attributes and bytes.
    // Reads no file of the folder and reports nothing. Returns once the work is queued.
    void prepareFirstCheck();

    // The folder being watched (read from the watcher's queue); empty when none.
    QString watchedFolder() const;
    // Whether the folder has an event stream (one that may still wait for the folder).
    bool hasEventStream() const;
    // Whether the file's readiness wait is under way (it has neither been reported nor given up).
    bool isWaitingFor(const QString& path) const;
    bool isPolling() const { return m_locationPollTimer && m_locationPollTimer->isActive(); }
    int pollIntervalMilliseconds() const;

    // The image files directly in a folder (hidden files skipped), in listing order, with the
    // identities the listing gives; their paths.
    static QList<FolderEntry> existingImageFiles(const QString& folder);
    static QStringList existingImagePaths(const QString& folder);
    // The folder's inotify stream, delivering within 0.02 seconds.
    static std::unique_ptr<FileEventStream>
    makeFileEventStream(const QString& folder, FileEventStream::Callback callback, QString* errorDescription);

signals:
    // A new screenshot, reported once on the GUI thread.
    void onNewScreenshot(const QString& path, std::optional<quint32> displayID);
    // A file of the folder that was there before (a reported screenshot among them) was written
    // again and closed, or replaced: `replaced` when the path now holds another file (saved over it
    // by a rename, or made anew after a move aside). On the GUI thread.
    void onScreenshotRewritten(const QString& path, bool replaced);
    // Another program renamed a known file of the folder within it; on the GUI thread.
    void onScreenshotRenamed(const QString& from, const QString& to);

private:
    struct Core;

    AppSettings& m_settings;
    const bool m_isReleaseTestEnabled;
    FolderResolver m_resolveFolder;
    std::unique_ptr<DispatchQueue> m_queue;
    std::shared_ptr<Core> m_core;
    QPointer<QTimer> m_locationPollTimer;
};
