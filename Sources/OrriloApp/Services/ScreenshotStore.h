#pragma once

#include "Models/DeletedScreenshotRecord.h"
#include "Models/ScreenshotItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class AppSettings;
class OrriloReleaseTestDiagnostics;
class QThreadPool;

// The screenshot library of this run: items newest first, the primary selection and the
// multi-selection, the stored pinned set, and every file action on them. GUI thread only, except
// the thumbnail rendering, which runs on a pool and hands its result back by item id.
class ScreenshotStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int thumbnailWidth = 280;
    static constexpr int thumbnailHeight = 220;
    static constexpr int undoDepth = 30;

    explicit ScreenshotStore(AppSettings& settings, QObject* parent = nullptr);
    // With an explicit recorder and application-support folder.
    ScreenshotStore(AppSettings& settings, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                    const QString& appSupportURL, QObject* parent = nullptr);
    ~ScreenshotStore() override;

    const QList<ScreenshotItem>& items() const { return m_items; }
    std::optional<QUuid> selectedItemID() const { return m_selectedItemID; }
    const QSet<QUuid>& selectedItemIDs() const { return m_selectedItemIDs; }
    std::optional<QUuid> selectionAnchorID() const { return m_selectionAnchorID; }
    const QSet<QString>& pinnedPaths() const { return m_pinnedPaths; }
    QString appSupportURL() const { return m_appSupportURL; }
    QString pinnedFileURL() const { return m_pinnedFileURL; }
    const QList<DeletedScreenshotRecord>& recentlyDeleted() const { return m_recentlyDeleted; }

    // Adds the file as the newest entry and selects it. Returns whether it was added: a file that
    // is gone or is not one of the image types changes nothing.
    bool ingestScreenshot(const QString& fileURL, std::optional<quint32> sourceDisplayID);
    void removeMissingFiles();
    void refreshEditedScreenshot(const QString& fileURL);
    static std::optional<QImage> makeThumbnail(const QString& fileURL);
    // Waits until every thumbnail started so far has been rendered (the results still arrive
    // through the event loop).
    void waitForThumbnailRendering();

    // Selection.
    std::optional<ScreenshotItem> selectedItem() const;
    QList<ScreenshotItem> selectedItems() const;
    void select(const ScreenshotItem& item, Qt::KeyboardModifiers modifiers);
    bool moveSelection(int step, bool extendSelection);

    // File actions.
    void copySelection();
    void shareSelection();
    void revealSelectionInFinder();
    void moveToTrash(const ScreenshotItem& item);
    void moveSelectedToTrash();
    bool undoLastDeletion();
    bool rename(const ScreenshotItem& item, const QString& newName);

signals:
    void itemsChanged(const QList<ScreenshotItem>& items);
    void selectedItemIDChanged(const std::optional<QUuid>& selectedItemID);
    void selectedItemIDsChanged(const QSet<QUuid>& selectedItemIDs);

private:
    void setItems(QList<ScreenshotItem> items);
    void setSelectedItemID(const std::optional<QUuid>& id);
    void setSelectedItemIDs(QSet<QUuid> ids);
    void selectOnly(const QUuid& id);
    int indexOfItem(const QUuid& id) const;

    void pruneIfNeeded(std::optional<qint64> limit = std::nullopt);
    void bindSettings();
    void createStorageIfNeeded();
    void syncReleaseTestDiagnostics();
    void loadPinned();
    void persistPinned();
    void renderThumbnail(const QString& fileURL, const QUuid& id);

    void selectRange(const ScreenshotItem& target, bool additive);
    void toggleSelection(const ScreenshotItem& item);
    void normalizeSelection(const std::optional<QUuid>& preferredSelectedID, bool allowEmpty);

    void presentSharePicker(const QStringList& fileURLs);
    void pushDeletedRecord(const DeletedScreenshotRecord& record);
    static QString uniqueRestoreURL(const QString& preferred);
    static QString uniqueRenameURL(const QString& from, const QString& preferred);

    QList<ScreenshotItem> m_items;
    std::optional<QUuid> m_selectedItemID;
    QSet<QUuid> m_selectedItemIDs;
    AppSettings& m_settings;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    QString m_appSupportURL;
    QString m_pinnedFileURL;
    QSet<QString> m_pinnedPaths;
    QList<DeletedScreenshotRecord> m_recentlyDeleted;
    std::optional<QUuid> m_selectionAnchorID;
    QThreadPool* m_thumbnailPool = nullptr;
};
