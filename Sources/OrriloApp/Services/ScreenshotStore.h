#pragma once

#include "Models/DeletedScreenshotRecord.h"
#include "Models/ScreenshotItem.h"
#include "Services/PinnedListWriter.h"
#include "Services/ScreenshotSelection.h"
#include "Services/ThumbnailCache.h"
#include "Services/ThumbnailRenderQueue.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

class AnalyticsTracker;
class AppSettings;
class OrriloReleaseTestDiagnostics;

// The screenshot library of this run: items newest first, the stored pinned set and the undo list
// of deletions, with the selection over the items and the file actions on them, and the decoded
// thumbnails of the items that are shown (ThumbnailCache). GUI thread only, except the thumbnail
// rendering, which runs on a pool and hands its result back by item id.
//
// Each call that changes the library sends its change signals once, when it is done, followed by
// changed(); a ChangeBatch holds them back over several calls (a burst of ingests), so that those
// who follow the library update once for all of them.
//
// The selected item's thumbnail is always decoded; those of other items only while the island asks
// for them (ThumbnailCache::setWanted).
class ScreenshotStore : public QObject
{
    Q_OBJECT

public:
    // While one is open the change signals wait; the last one to close sends each that is due once.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(ScreenshotStore& store);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        ScreenshotStore& m_store;
    };

    static constexpr int thumbnailWidth = 280;
    static constexpr int thumbnailHeight = 220;
    static constexpr int undoDepth = 30;

    // Keeps "pinned.json" in `appSupportURL`; reports its summary to the recorder and the usage
    // events of the file actions to the tracker.
    ScreenshotStore(AppSettings& settings, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                    AnalyticsTracker& analyticsTracker, const QString& appSupportURL, QObject* parent = nullptr);
    // With another way to render a thumbnail than makeThumbnail().
    ScreenshotStore(AppSettings& settings, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                    AnalyticsTracker& analyticsTracker, const QString& appSupportURL,
                    ThumbnailRenderQueue::Renderer renderThumbnail, QObject* parent = nullptr);
    ~ScreenshotStore() override;

    const QList<ScreenshotItem>& items() const { return m_items; }
    std::optional<QUuid> selectedItemID() const { return m_selection.selectedItemID(); }
    // The item the latest new screenshot (or undone deletion) brought in; none before the first.
    std::optional<QUuid> newestArrivalID() const { return m_newestArrivalID; }
    const QSet<QUuid>& selectedItemIDs() const { return m_selection.selectedItemIDs(); }
    std::optional<QUuid> selectionAnchorID() const { return m_selection.selectionAnchorID(); }
    const QSet<QString>& pinnedPaths() const { return m_pinnedPaths; }
    QString appSupportURL() const { return m_appSupportURL; }
    QString pinnedFileURL() const { return m_pinnedFileURL; }
    const QList<DeletedScreenshotRecord>& recentlyDeleted() const { return m_recentlyDeleted; }

    // Adds the file as the newest entry and selects it. Returns whether it was added: a file that
    // is gone, is no regular file (a link to one counts), is not one of the image types or is hidden
    // (the editor's temporary files among them) changes nothing. The pinned list is saved once after
    // the last ingest of this turn of the event loop.
    bool ingestScreenshot(const QString& path, std::optional<quint32> sourceDisplayID);
    void removeMissingFiles();
    // The editor saved over the file of an item: its size, date and thumbnail follow the file.
    void refreshEditedScreenshot(const QString& fileURL);
    // Another program wrote the file of an item again (in place, or by a rename over it): the item
    // keeps its identity, date, place, pin and selection, and its size and thumbnail follow the
    // file; the old picture stays until the new one arrives. A file of no item changes nothing.
    // Whether an item holds the file.
    bool refreshRewrittenScreenshot(const QString& fileURL);
    // A file of the library was renamed (by the editor, or by another program): its item takes the
    // new name, keeping its identity, pin and selection; an item of a file the rename replaced goes.
    // Whether an item held the file.
    bool followRenamedScreenshot(const QString& oldFileURL, const QString& newFileURL);
    // The picture of the file scaled to fit `size` (280 x 220 for the library's thumbnails), centred
    // on a transparent canvas of that size; none when the file does not read as an image. The check,
    // asked during a long decode, abandons it.
    static std::optional<QImage> makeThumbnail(const QString& fileURL, const std::function<bool()>& abandon = {},
                                               QSize size = QSize(thumbnailWidth, thumbnailHeight));
    // The decoded thumbnails of the items that are shown.
    ThumbnailCache& thumbnails() { return *m_thumbnails; }
    const ThumbnailCache& thumbnails() const { return *m_thumbnails; }
    // Waits until every thumbnail asked for so far has been rendered and taken in.
    void waitForThumbnailRendering();
    // Waits until every save of the pinned list asked for so far is on disk.
    void waitForPinnedSaves();

    // Selection (see ScreenshotSelection).
    std::optional<ScreenshotItem> selectedItem() const;
    QList<ScreenshotItem> selectedItems() const;
    void select(const ScreenshotItem& item, Qt::KeyboardModifiers modifiers);
    bool moveSelection(int step, bool extendSelection);

    // File actions on the selection or an item (see ScreenshotFileActions).
    // True when the clipboard took the selection; false with nothing selected or when the display
    // server refused the clipboard twice (logged).
    bool copySelection();
    void shareSelection();
    void revealSelectionInFinder();
    // A move to the Trash leaves the item the island then shows selected (the first one), rather
    // than no selection that the keys would still act on through its fallback.
    void moveToTrash(const ScreenshotItem& item);
    void moveSelectedToTrash();
    bool undoLastDeletion();
    bool rename(const ScreenshotItem& item, const QString& newName);

signals:
    void itemsChanged(const QList<ScreenshotItem>& items);
    void selectedItemIDChanged(const std::optional<QUuid>& selectedItemID);
    void selectedItemIDsChanged(const QSet<QUuid>& selectedItemIDs);
    // After the signals above, once for the call or batch that sent any of them.
    void changed();
    // An item's thumbnail arrived (or its file gives none); nothing else about the library changed.
    void thumbnailChanged(const QUuid& id);
    // The files to offer in the share picker, at the pointer.
    void sharePickerRequested(const QStringList& fileURLs);
    // A rename or a restore from the Trash made here is about to move a file of the library to
    // this path.
    void fileWillMove(const QString& target);
    // These items went to the Trash, by one call; sent before the change signals of that call.
    void movedToTrash(const QList<ScreenshotItem>& items);

private:
    void setItems(QList<ScreenshotItem> items);
    // The item of that file takes its size (and its date, when asked) from the file and reads its
    // thumbnail again; false when no item has that file or the file cannot be examined.
    bool refreshFromFile(const QString& fileURL, bool takeCreationDate);
    int indexOfItem(const QUuid& id) const;
    // Moves the item's file to the Trash and the item out of the list; the item as it was, or none
    // when it is not in the list or its file could not be moved (logged).
    std::optional<ScreenshotItem> trashItem(const ScreenshotItem& item);
    void moveToTrash(const QList<ScreenshotItem>& items);
    QList<ScreenshotItem> itemsWithIDs(const QList<QUuid>& ids) const;
    // Puts the item in front, replacing an entry of the same file, and selects it alone.
    void insertNewest(const ScreenshotItem& item);

    void pruneIfNeeded(std::optional<qint64> limit = std::nullopt);
    void bindSettings();
    void createStorageIfNeeded();
    // The release-test state follows the library once the current change is done.
    void syncReleaseTestDiagnostics();
    void writeReleaseTestDiagnostics();
    void noteChange(bool& pending);
    void sendPendingChanges();
    void loadPinned();
    void persistPinned();
    // Saves the pinned list once the current turn of the event loop is over, off the GUI thread.
    void schedulePinnedSave();
    QByteArray encodedPinned() const;
    void presentSharePicker(const QStringList& fileURLs);
    void pushDeletedRecord(const DeletedScreenshotRecord& record);

    QList<ScreenshotItem> m_items;
    std::optional<QUuid> m_newestArrivalID;
    ScreenshotSelection m_selection;
    AppSettings& m_settings;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    AnalyticsTracker& m_analyticsTracker;
    QString m_appSupportURL;
    QString m_pinnedFileURL;
    QSet<QString> m_pinnedPaths;
    QList<DeletedScreenshotRecord> m_recentlyDeleted;
    ThumbnailCache* m_thumbnails = nullptr;
    std::unique_ptr<PinnedListWriter> m_pinnedWriter;
    bool m_isPinnedSaveScheduled = false;
    // What "pinned.json" was last read or asked to hold.
    std::optional<QByteArray> m_savedPinned;
    int m_openBatches = 0;
    bool m_itemsChangePending = false;
    bool m_selectedItemIDChangePending = false;
    bool m_selectedItemIDsChangePending = false;
    bool m_diagnosticsSyncPending = false;
    std::optional<QUuid> m_announcedSelectedItemID;
    QSet<QUuid> m_announcedSelectedItemIDs;
};
