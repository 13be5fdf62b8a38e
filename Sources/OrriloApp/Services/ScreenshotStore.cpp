/*
 * Keeps the screenshot library's items, pinned set and undo list of deletions in step with the
 * files on disk, and sends every change through one batching path. Each mutator opens a
 * ChangeBatch, edits a copy of m_items and passes it to setItems(), which hands the new ids to the
 * selection and marks the items pending. When the outermost batch closes, sendPendingChanges()
 * feeds the thumbnail cache, writes the release-test state and emits the signals in a fixed order.
 * The pinned set lives in m_pinnedPaths and goes to pinned.json either through persistPinned() or
 * through schedulePinnedSave() after the current event-loop turn; m_savedPinned holds the bytes
 * last read or handed to the writer.
 */
#include "Services/ScreenshotStore.h"

#include "Editor/Document/EditorTemporaryFiles.h"
#include "Models/AppSettings.h"
#include "Models/PinnedRecord.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/ScreenshotFileActions.h"
#include "Utilities/FilePaths.h"
#include "Utilities/ImageFileTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// A pinned list of this size holds tens of thousands of paths; a larger file is not read.
constexpr qint64 maximumPinnedFileSize = 4 * 1024 * 1024;

} // namespace

// Delegates with makeThumbnail at its default 280 x 220 size as the renderer the cache calls.
ScreenshotStore::ScreenshotStore(AppSettings& settings, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                                 AnalyticsTracker& analyticsTracker, const QString& appSupportURL, QObject* parent)
    : ScreenshotStore(
        settings, releaseTestDiagnostics, analyticsTracker, appSupportURL,
        [](const QString& fileURL, const std::function<bool()>& abandon) { return makeThumbnail(fileURL, abandon); },
        parent)
{
}

// The members are initialised in declaration order, so m_pinnedFileURL is set before
// m_pinnedWriter is built from it.
ScreenshotStore::ScreenshotStore(AppSettings& settings, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                                 AnalyticsTracker& analyticsTracker, const QString& appSupportURL,
                                 ThumbnailRenderQueue::Renderer renderThumbnail, QObject* parent)
    : QObject(parent), m_settings(settings), m_releaseTestDiagnostics(releaseTestDiagnostics),
      m_analyticsTracker(analyticsTracker), m_appSupportURL(appSupportURL),
      m_pinnedFileURL(appSupportURL + QStringLiteral("/pinned.json")),
      m_thumbnails(new ThumbnailCache(std::move(renderThumbnail), this)),
      m_pinnedWriter(std::make_unique<PinnedListWriter>(m_pinnedFileURL))
{
    // Selection signals only raise pending flags, so sendPendingChanges() can compare with the
    // last announced value and drop repeats.
    connect(&m_selection, &ScreenshotSelection::selectedItemIDChanged, this,
            [this] { noteChange(m_selectedItemIDChangePending); });
    connect(&m_selection, &ScreenshotSelection::selectedItemIDsChanged, this,
            [this] { noteChange(m_selectedItemIDsChangePending); });
    // Thumbnail arrivals bypass the batching and are forwarded as they come.
    connect(m_thumbnails, &ThumbnailCache::thumbnailChanged, this, &ScreenshotStore::thumbnailChanged);
    // The folder is made before the pinned list is read from it.
    createStorageIfNeeded();
    // Pins are loaded before bindSettings(), whose first prune runs at once on the still empty
    // list.
    loadPinned();
    bindSettings();
    // No batch is open here, so the initial release-test state is written straight away.
    syncReleaseTestDiagnostics();
}

ScreenshotStore::~ScreenshotStore() = default;

// Batches nest through a counter; only the count reaching zero flushes.
ScreenshotStore::ChangeBatch::ChangeBatch(ScreenshotStore& store) : m_store(store) { ++m_store.m_openBatches; }

ScreenshotStore::ChangeBatch::~ChangeBatch()
{
    // An inner batch closing leaves its flags for the enclosing one to send.
    if (--m_store.m_openBatches == 0)
        m_store.sendPendingChanges();
}

// Outside any batch a single change is sent at once.
void ScreenshotStore::noteChange(bool& pending)
{
    pending = true;
    if (m_openBatches == 0)
        sendPendingChanges();
}

// Example: inside one batch the primary selection goes from A to B and back to A; the flag is
// raised, but the comparison with the announced A suppresses selectedItemIDChanged.
void ScreenshotStore::sendPendingChanges()
{
    const bool items = std::exchange(m_itemsChangePending, false);
    // The selection is set again by many calls; only a different one is news.
    const bool selectedItemID = std::exchange(m_selectedItemIDChangePending, false)
                                && m_selection.selectedItemID() != m_announcedSelectedItemID;
    const bool selectedItemIDs = std::exchange(m_selectedItemIDsChangePending, false)
                                 && m_selection.selectedItemIDs() != m_announcedSelectedItemIDs;
    // Recorded on every flush, so the next comparison starts from the state just seen.
    m_announcedSelectedItemID = m_selection.selectedItemID();
    m_announcedSelectedItemIDs = m_selection.selectedItemIDs();
    // Once for the call or batch: a burst decodes the picture of its last selection alone.
    if (items) {
        // The cache receives the whole library as (id, path) pairs, rebuilt only when the items
        // changed.
        QList<std::pair<QUuid, QString>> files;
        files.reserve(m_items.size());
        for (const ScreenshotItem& item : std::as_const(m_items))
            files.append({item.id, item.fileURL});
        m_thumbnails->setLibrary(files);
    }
    // Focus is set on every flush, even one with no change to announce.
    m_thumbnails->setFocus(m_selection.selectedItemID());
    if (std::exchange(m_diagnosticsSyncPending, false))
        writeReleaseTestDiagnostics();
    // Items go out before the selection signals, and changed() comes last, only when something was
    // emitted.
    if (items)
        emit itemsChanged(m_items);
    if (selectedItemID)
        emit selectedItemIDChanged(m_selection.selectedItemID());
    if (selectedItemIDs)
        emit selectedItemIDsChanged(m_selection.selectedItemIDs());
    if (items || selectedItemID || selectedItemIDs)
        emit changed();
}

// The selection is not touched beyond its id list; callers that drop items follow with
// normalizeSelection() or deselect().
void ScreenshotStore::setItems(QList<ScreenshotItem> items)
{
    m_items = std::move(items);
    QList<QUuid> ids;
    ids.reserve(m_items.size());
    for (const ScreenshotItem& item : std::as_const(m_items))
        ids.append(item.id);
    m_selection.setItemIDs(std::move(ids));
    noteChange(m_itemsChangePending);
}

// Positions in the selection's id list match m_items because setItems() rebuilds both together.
int ScreenshotStore::indexOfItem(const QUuid& id) const { return int(m_selection.itemIDs().indexOf(id)); }

// Ids not in the list are skipped; the result keeps the order of `ids`.
QList<ScreenshotItem> ScreenshotStore::itemsWithIDs(const QList<QUuid>& ids) const
{
    QList<ScreenshotItem> found;
    for (const QUuid& id : ids)
        if (const int index = indexOfItem(id); index >= 0)
            found.append(m_items[index]);
    return found;
}

// An older entry of the same file is replaced, so one path never appears twice.
void ScreenshotStore::insertNewest(const ScreenshotItem& item)
{
    QList<ScreenshotItem> items = m_items;
    items.removeIf([&](const ScreenshotItem& existing) { return existing.fileURL == item.fileURL; });
    items.prepend(item);
    m_newestArrivalID = item.id;
    // The list is set before selectOnly() so that the selection already knows the new id.
    setItems(std::move(items));
    m_selection.selectOnly(item.id);
}

// A failure to create the folder is only logged; construction goes on.
void ScreenshotStore::createStorageIfNeeded()
{
    if (QFileInfo(m_appSupportURL).isDir())
        return;
    if (!UserFolder::make(m_appSupportURL))
        SystemLog::log(QStringLiteral("Failed to create app support directory: ")
                       + QStringLiteral("cannot create %1").arg(m_appSupportURL));
}

void ScreenshotStore::bindSettings()
{
    QPointer<ScreenshotStore> weakSelf(this);
    // The lambda prunes only while the QPointer still points at the store.
    connect(&m_settings, &AppSettings::maxHistoryChanged, this, [weakSelf](qint64 newValue) {
        if (weakSelf)
            weakSelf->pruneIfNeeded(newValue);
    });
    // A new subscriber first receives the current value.
    pruneIfNeeded(m_settings.maxHistory());
}

// The checks run cheapest-first from the attributes read once; any rejection returns before a
// batch opens, so nothing is flushed.
bool ScreenshotStore::ingestScreenshot(const QString& path, std::optional<quint32> sourceDisplayID)
{
    const auto attributes = FileAttributes::read(path);
    // A folder, FIFO or device named like a screenshot is no screenshot.
    if (!attributes || !attributes->isRegularFile)
        return false;
    if (!ImageFileTypes::isImagePath(path))
        return false;
    // The editor's own file on its way over a screenshot, or one a killed editor left behind.
    if (EditorTemporaryFiles::isTemporary(path))
        return false;
    // Any other writer's hidden temporary: the screenshot is the file it becomes.
    if (FilePaths::isHidden(path))
        return false;
    // Holds the item, prune and diagnostics changes to one flush for this ingest.
    const ChangeBatch batch(*this);

    ScreenshotItem item;
    item.id = QUuid::createUuid();
    item.fileURL = path;
    // A file without a creation date is dated now (UTC); one without a size counts as 0 bytes.
    item.createdAt = attributes->creationDate.value_or(QDateTime::currentDateTimeUtc());
    item.fileSize = attributes->size.value_or(0);
    // A path pinned in an earlier run comes back pinned.
    item.isPinned = m_pinnedPaths.contains(path);
    item.sourceDisplayID = sourceDisplayID;

    insertNewest(item);
    // The new item sits first among the unpinned, so the prune keeps it whenever the limit leaves
    // room for one unpinned item.
    pruneIfNeeded();
    // An ingest leaves the pinned set as it is: a burst of them saves it once.
    schedulePinnedSave();
    syncReleaseTestDiagnostics();
    return true;
}

// Example: limit 5 with 2 pinned and 6 unpinned items keeps both pins and the first 3 unpinned in
// list order, then sorts the 5 newest first by date.
void ScreenshotStore::pruneIfNeeded(std::optional<qint64> limit)
{
    const ChangeBatch batch(*this);
    // The limit comes from the argument when the settings signal passes one, else from the
    // settings, and is normalised by the settings table.
    const qint64 historyLimit = SettingsTable::maxHistory.normalized(limit.value_or(m_settings.maxHistory()));
    QList<ScreenshotItem> pinned;
    QList<ScreenshotItem> unpinned;
    for (const ScreenshotItem& item : m_items)
        (item.isPinned ? pinned : unpinned).append(item);
    // Pins are never pruned: with limit 3 and 4 pinned items the unpinned count floors at 0 and 4
    // items remain.
    const qint64 keptUnpinned = std::max<qint64>(historyLimit - pinned.size(), 0);
    QList<ScreenshotItem> kept = pinned;
    kept.append(unpinned.mid(0, qsizetype(std::min<qint64>(keptUnpinned, unpinned.size()))));
    // The stable sort keeps list order among items with equal dates.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ScreenshotItem& a, const ScreenshotItem& b) { return a.createdAt > b.createdAt; });
    // Compared by id in order; an unchanged list skips setItems() and so sends no itemsChanged.
    const bool same = std::equal(kept.cbegin(), kept.cend(), m_items.cbegin(), m_items.cend(),
                                 [](const ScreenshotItem& a, const ScreenshotItem& b) { return a.id == b.id; });
    if (!same)
        setItems(std::move(kept));
    // An empty selection is allowed after a prune.
    m_selection.normalizeSelection(std::nullopt, true);
}

void ScreenshotStore::removeMissingFiles()
{
    const ChangeBatch batch(*this);
    // removeIf returns how many went, so an all-present library leaves the items unsent.
    QList<ScreenshotItem> remaining = m_items;
    // Nothing is sent or written when every file is still there.
    if (remaining.removeIf([](const ScreenshotItem& item) { return !FileAttributes::exists(item.fileURL); }) > 0)
        setItems(std::move(remaining));
    // Pins of earlier runs whose files still exist are kept, so a restart does not lose them;
    // only pins of vanished files go.
    QSet<QString> pinned;
    // Keeps stored pins of existing files even when no item holds them.
    for (const QString& path : std::as_const(m_pinnedPaths))
        if (FileAttributes::exists(path))
            pinned.insert(path);
    // Adds the pins of current items, so the set is the union of both sources.
    for (const ScreenshotItem& item : std::as_const(m_items))
        if (item.isPinned)
            pinned.insert(item.fileURL);
    // The sorted encoding makes this comparison independent of set order.
    m_pinnedPaths = pinned;
    // Written only when it would read differently: the sweep runs every half minute.
    if (encodedPinned() != m_savedPinned)
        persistPinned();
    m_selection.normalizeSelection(std::nullopt, true);
}

void ScreenshotStore::refreshEditedScreenshot(const QString& fileURL)
{
    if (refreshFromFile(fileURL, true))
        syncReleaseTestDiagnostics();
}

bool ScreenshotStore::refreshRewrittenScreenshot(const QString& fileURL) { return refreshFromFile(fileURL, false); }

// The first item holding that path is the one refreshed.
bool ScreenshotStore::refreshFromFile(const QString& fileURL, bool takeCreationDate)
{
    const ChangeBatch batch(*this);
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ScreenshotItem& item) { return item.fileURL == fileURL; });
    if (it == m_items.cend())
        return false;
    const auto attributes = FileAttributes::read(fileURL);
    // A file that cannot be examined leaves the item and its thumbnail alone.
    if (!attributes)
        return false;
    const QUuid id = it->id;
    ScreenshotItem updated = *it;
    // A missing size or date keeps the item's old value.
    updated.fileSize = attributes->size.value_or(updated.fileSize);
    if (takeCreationDate)
        updated.createdAt = attributes->creationDate.value_or(updated.createdAt);
    // The list is replaced only on a real difference; the thumbnail is reread either way.
    if (updated.fileSize != it->fileSize || updated.createdAt != it->createdAt) {
        QList<ScreenshotItem> items = m_items;
        // The iterator still points into the untouched m_items, so its offset is the item's index
        // in the copy.
        items[it - m_items.cbegin()] = updated;
        setItems(std::move(items));
    }
    // The old picture stays on screen until the new one is in.
    m_thumbnails->reread(id);
    return true;
}

bool ScreenshotStore::followRenamedScreenshot(const QString& oldFileURL, const QString& newFileURL)
{
    const ChangeBatch batch(*this);
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ScreenshotItem& item) { return item.fileURL == oldFileURL; });
    if (it == m_items.cend())
        return false;
    // A rename onto the same path changes nothing but still counts as held.
    if (oldFileURL == newFileURL)
        return true;
    const QUuid id = it->id;
    QList<ScreenshotItem> items = m_items;
    // The file the rename replaced is gone.
    items.removeIf([&](const ScreenshotItem& other) { return other.fileURL == newFileURL && other.id != id; });
    // The renamed item survives the removal above, so this search finds it.
    const auto renamed =
        std::find_if(items.begin(), items.end(), [&](const ScreenshotItem& item) { return item.id == id; });
    renamed->fileURL = newFileURL;
    const bool pinned = renamed->isPinned;
    const bool replacedOther = items.size() < m_items.size();
    setItems(std::move(items));
    // Example: a pinned item renamed a to b drops a and adds b; an unpinned item moved over a
    // pinned b removes b from the pins.
    bool pinsChanged = m_pinnedPaths.remove(oldFileURL);
    if (pinned && !m_pinnedPaths.contains(newFileURL)) {
        m_pinnedPaths.insert(newFileURL);
        pinsChanged = true;
    } else if (!pinned && m_pinnedPaths.remove(newFileURL)) {
        pinsChanged = true;
    }
    if (pinsChanged)
        persistPinned();
    // As after a move to the Trash: the item the island then shows is the one selected.
    if (replacedOther)
        m_selection.normalizeSelection(std::nullopt, false);
    syncReleaseTestDiagnostics();
    return true;
}

void ScreenshotStore::waitForThumbnailRendering() { m_thumbnails->waitForRendering(); }

// Example: a 1000 x 500 image into 280 x 220 gives scale min(0.28, 0.44) = 0.28, a 280 x 140
// picture at (0, 40).
std::optional<QImage> ScreenshotStore::makeThumbnail(const QString& fileURL, const std::function<bool()>& abandon,
                                                     QSize size)
{
    // A zero or negative size gives no thumbnail.
    if (size.isEmpty())
        return std::nullopt;
    const auto loaded = ImageLoader::loadFitting(fileURL, size, abandon);
    if (!loaded || loaded->image.isNull())
        return std::nullopt;
    // The layout uses the loaded point size, not the image's pixel size.
    const double width = loaded->pointSize.width();
    const double height = loaded->pointSize.height();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // Scaled to fit, small images enlarged too, centred with transparent margins.
    const double scale = std::min(size.width() / width, size.height() / height);
    // On whole pixels: a picture already read at this size is copied, not resampled (which blurs).
    const QRect target =
        QRectF((size.width() - width * scale) / 2, (size.height() - height * scale) / 2, width * scale, height * scale)
            .toRect();
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // When the decoded pixels already match the target, they are drawn at its corner without
    // scaling.
    if (loaded->image.size() == target.size())
        painter.drawImage(target.topLeft(), loaded->image);
    else
        painter.drawImage(QRectF(target), loaded->image);
    painter.end();
    return canvas;
}

void ScreenshotStore::loadPinned()
{
    // Only a regular file of a sane size; anything else counts as no file.
    const RegularFile::ReadResult file = RegularFile::read(m_pinnedFileURL, maximumPinnedFileSize);
    // Any failure other than a missing file leaves m_savedPinned empty, so the next comparison in
    // removeMissingFiles() differs and the list is rewritten.
    if (!file) {
        // No list reads as an empty one: a library without pins has nothing to write.
        if (file.failure == RegularFile::Failure::missing)
            m_savedPinned = PinnedRecord::encodeList({});
        return;
    }
    // Contents that do not decode leave the pinned set empty and m_savedPinned unset.
    const auto records = PinnedRecord::decodeList(*file.contents);
    if (!records)
        return;
    // The raw bytes are kept, so a file that also lists unpinned or vanished paths reads
    // differently from encodedPinned() and is rewritten on the next sweep.
    m_savedPinned = *file.contents;
    QSet<QString> pinned;
    // Only records marked pinned whose files exist become pins.
    for (const PinnedRecord& record : *records)
        if (record.isPinned && FileAttributes::exists(record.path))
            pinned.insert(record.path);
    m_pinnedPaths = pinned;
}

void ScreenshotStore::schedulePinnedSave()
{
    // One queued save covers any number of calls in the same turn.
    if (m_isPinnedSaveScheduled)
        return;
    m_isPinnedSaveScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_isPinnedSaveScheduled = false;
            // Encoded when the queued call runs, so it captures the set as it is then.
            m_savedPinned = encodedPinned();
            m_pinnedWriter->writeLater(*m_savedPinned);
        },
        Qt::QueuedConnection);
}

void ScreenshotStore::persistPinned()
{
    // m_savedPinned is updated before the write, so the next sweep compares against what was
    // requested.
    m_savedPinned = encodedPinned();
    m_pinnedWriter->write(*m_savedPinned);
}

void ScreenshotStore::waitForPinnedSaves() { m_pinnedWriter->waitForWrites(); }

QByteArray ScreenshotStore::encodedPinned() const
{
    // In a fixed order, so that the same set always reads the same and is not written again.
    QStringList paths(m_pinnedPaths.cbegin(), m_pinnedPaths.cend());
    paths.sort();
    QList<PinnedRecord> records;
    // Only pinned paths are stored, each as a pinned record.
    for (const QString& path : std::as_const(paths))
        records.append(PinnedRecord{path, true});
    return PinnedRecord::encodeList(records);
}

// The write happens at the next flush, after the whole batch has settled.
void ScreenshotStore::syncReleaseTestDiagnostics() { noteChange(m_diagnosticsSyncPending); }

void ScreenshotStore::writeReleaseTestDiagnostics()
{
    const qint64 count = m_items.size();
    // The first item is the newest, as the list is kept newest first.
    const std::optional<QString> latest =
        m_items.isEmpty() ? std::nullopt : std::optional<QString>(m_items.first().fileURL);
    const auto selected = selectedItem();
    const std::optional<QString> selectedPath = selected ? std::optional<QString>(selected->fileURL) : std::nullopt;
    m_releaseTestDiagnostics.update([&](OrriloReleaseTestState& state) {
        state.screenshotCount = count;
        state.latestScreenshotPath = latest;
        state.selectedScreenshotPath = selectedPath;
    });
}

std::optional<ScreenshotItem> ScreenshotStore::selectedItem() const
{
    const auto id = m_selection.selectedItem();
    // Maps the selection's id to the item at its index in m_items.
    return id ? std::optional<ScreenshotItem>(m_items[indexOfItem(*id)]) : std::nullopt;
}

QList<ScreenshotItem> ScreenshotStore::selectedItems() const { return itemsWithIDs(m_selection.selectedItems()); }

void ScreenshotStore::select(const ScreenshotItem& item, Qt::KeyboardModifiers modifiers)
{
    // The batch folds the selection's id and set signals into one flush.
    const ChangeBatch batch(*this);
    m_selection.select(item.id, modifiers);
    // Only a plain click is reported; ranges and toggles are not.
    if (ScreenshotSelection::isPlainClick(modifiers))
        syncReleaseTestDiagnostics();
}

bool ScreenshotStore::moveSelection(int step, bool extendSelection)
{
    const ChangeBatch batch(*this);
    return m_selection.moveSelection(step, extendSelection);
}

namespace {

QStringList fileURLsOf(const QList<ScreenshotItem>& items)
{
    QStringList paths;
    for (const ScreenshotItem& item : items)
        paths.append(item.fileURL);
    return paths;
}

} // namespace

bool ScreenshotStore::copySelection() { return ScreenshotFileActions::copyToPasteboard(fileURLsOf(selectedItems())); }

void ScreenshotStore::shareSelection()
{
    const QStringList fileURLs = fileURLsOf(selectedItems());
    // An empty selection requests no share picker.
    if (!fileURLs.isEmpty())
        presentSharePicker(fileURLs);
}

void ScreenshotStore::presentSharePicker(const QStringList& fileURLs) { emit sharePickerRequested(fileURLs); }

void ScreenshotStore::revealSelectionInFinder()
{
    ScreenshotFileActions::revealInFileManager(fileURLsOf(selectedItems()));
}

std::optional<ScreenshotItem> ScreenshotStore::trashItem(const ScreenshotItem& requested)
{
    // Looked up again by id, as earlier trashes in the same call shift indices and `requested` may
    // be stale.
    const int index = indexOfItem(requested.id);
    if (index < 0)
        return std::nullopt;
    const ScreenshotItem item = m_items[index];
    const auto trashedURL = ScreenshotFileActions::moveToTrash(item.fileURL);
    if (!trashedURL)
        return std::nullopt;
    // The record keeps the item as it was, its old path and the path inside the Trash, for
    // undoLastDeletion().
    pushDeletedRecord(DeletedScreenshotRecord{item, item.fileURL, *trashedURL});
    QList<ScreenshotItem> items = m_items;
    items.removeAt(index);
    setItems(std::move(items));
    // This can leave no selection; the caller normalises it afterwards.
    m_selection.deselect(item.id);
    m_analyticsTracker.track(AnalyticsEventName::screenshotDeleted, {{QStringLiteral("path"), item.fileURL}});
    // The pin of the trashed file is dropped and the list written for each item moved.
    m_pinnedPaths.remove(item.fileURL);
    persistPinned();
    return item;
}

void ScreenshotStore::moveToTrash(const ScreenshotItem& requested) { moveToTrash(QList<ScreenshotItem>{requested}); }

void ScreenshotStore::moveSelectedToTrash() { moveToTrash(selectedItems()); }

void ScreenshotStore::moveToTrash(const QList<ScreenshotItem>& requested)
{
    const ChangeBatch batch(*this);
    QList<ScreenshotItem> trashed;
    for (const ScreenshotItem& item : requested)
        if (const auto moved = trashItem(item))
            trashed.append(*moved);
    // When nothing moved, the selection and diagnostics stay as they were.
    if (trashed.isEmpty())
        return;
    // The island shows the first item when nothing is selected, and its keys act on that item: it
    // is selected, so that what is shown, what is selected and what the keys act on agree.
    m_selection.normalizeSelection(std::nullopt, false);
    syncReleaseTestDiagnostics();
    // Emitted while the batch is still open, so it reaches receivers before itemsChanged and
    // changed().
    emit movedToTrash(trashed);
}

void ScreenshotStore::pushDeletedRecord(const DeletedScreenshotRecord& record)
{
    m_recentlyDeleted.append(record);
    // Only the latest 30 deletions can be undone; the oldest go first.
    while (m_recentlyDeleted.size() > undoDepth)
        m_recentlyDeleted.removeFirst();
}

bool ScreenshotStore::undoLastDeletion()
{
    if (m_recentlyDeleted.isEmpty())
        return false;
    const ChangeBatch batch(*this);
    // The latest deletion is undone first.
    const DeletedScreenshotRecord record = m_recentlyDeleted.takeLast();
    // fileWillMove is emitted with the destination path before the file is moved back.
    const auto destination =
        ScreenshotFileActions::restoreFromTrash(record, [this](const QString& path) { emit fileWillMove(path); });
    if (!destination)
        return false;
    const auto attributes = FileAttributes::read(*destination);
    ScreenshotItem item = record.item;
    // The restored file gets a new id, so selection and thumbnails treat it as a new item.
    item.id = QUuid::createUuid();
    item.fileURL = *destination;
    // Date and size come from the restored file when it gives them, else from the record.
    item.createdAt = attributes && attributes->creationDate ? *attributes->creationDate : record.item.createdAt;
    item.fileSize = attributes && attributes->size ? *attributes->size : record.item.fileSize;

    insertNewest(item);
    // The pin follows the record's flag, at the path the file now has.
    if (item.isPinned)
        m_pinnedPaths.insert(*destination);
    else
        m_pinnedPaths.remove(*destination);
    // Pruned after insertion, so the restored item can push the oldest unpinned item out.
    pruneIfNeeded();
    persistPinned();
    m_analyticsTracker.track(AnalyticsEventName::screenshotRestored, {{QStringLiteral("path"), *destination}});
    return true;
}

bool ScreenshotStore::rename(const ScreenshotItem& requested, const QString& newName)
{
    const int index = indexOfItem(requested.id);
    if (index < 0)
        return false;
    const ChangeBatch batch(*this);
    const ScreenshotItem current = m_items[index];
    // fileWillMove is passed along for the file action to call with the target path.
    const auto target = ScreenshotFileActions::rename(current.fileURL, newName,
                                                      [this](const QString& path) { emit fileWillMove(path); });
    if (!target)
        return false;
    // A rename that lands on the same path changes nothing.
    if (*target == current.fileURL)
        return true;
    const auto attributes = FileAttributes::read(*target);
    QList<ScreenshotItem> items = m_items;
    ScreenshotItem& renamed = items[index];
    renamed.fileURL = *target;
    // Only path and size follow the file; the creation date stays.
    renamed.fileSize = attributes && attributes->size ? *attributes->size : current.fileSize;
    setItems(std::move(items));
    // An unpinned item leaves the pinned list untouched and unwritten.
    if (current.isPinned) {
        m_pinnedPaths.remove(current.fileURL);
        m_pinnedPaths.insert(*target);
        persistPinned();
    }
    // The renamed item's id is preferred when the selection is repaired.
    m_selection.normalizeSelection(current.id, false);
    // Only file names, not full paths, go to the tracker.
    m_analyticsTracker.track(AnalyticsEventName::screenshotRenamed,
                             {{QStringLiteral("from"), QFileInfo(current.fileURL).fileName()},
                              {QStringLiteral("to"), QFileInfo(*target).fileName()}});
    return true;
}
