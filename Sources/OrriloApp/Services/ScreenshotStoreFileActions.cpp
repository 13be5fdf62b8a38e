/*
 * Carries out the store's file actions on screenshots: copying, sharing, revealing, moving to the
 * Trash with an undo record, restoring and renaming. Each action that changes a file builds a new
 * copy of m_items, hands it to setItems, then repairs the selection through normalizeSelection or
 * selectOnly and keeps the path-keyed m_pinnedPaths in step, persisting it. Each deletion pushes a
 * DeletedScreenshotRecord onto m_recentlyDeleted, capped at undoDepth, and undoLastDeletion pops
 * the newest one and restores it under a free name from uniqueRestoreURL. A rename cleans the
 * typed name, keeps the file's extension and picks a free target through uniqueRenameURL.
 */
#include "Services/ScreenshotStore.h"

#include "FileAttributes.h"
#include "ImageLoader.h"
#include "Pasteboard.h"
#include "Services/AnalyticsTracker.h"
#include "SharePicker.h"
#include "SystemLog.h"
#include "Trash.h"
#include "Workspace.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {

// Keeps the items' order, and an empty input gives an empty list, which callers check to skip
// their work.
QStringList fileURLsOf(const QList<ScreenshotItem>& items)
{
    QStringList paths;
    for (const ScreenshotItem& item : items)
        paths.append(item.fileURL);
    return paths;
}

// Folder, name without the last extension, and that extension of a path.
struct PathParts
{
    QString folder;
    QString base;
    QString extension;

    explicit PathParts(const QString& path)
    {
        const QFileInfo info(path);
        folder = info.absolutePath();
        extension = info.suffix();
        const QString name = info.fileName();
        // Only the last extension is split off: "/p/shot.final.png" gives base "shot.final" and
        // extension "png", and a name without a dot is all base.
        base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    }

    QString withName(const QString& name) const { return QDir(folder).filePath(name); }
    // Empty when there is no extension, so appending it to a base never leaves a trailing dot.
    QString dottedExtension() const { return extension.isEmpty() ? QString() : QLatin1Char('.') + extension; }
};

bool hasControlCharacter(const QString& text)
{
    // True for any character of Unicode category Cc, such as NUL, tab or newline.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

void ScreenshotStore::copySelection()
{
    const QList<ScreenshotItem> selection = selectedItems();
    if (selection.isEmpty())
        return;
    // Cleared first so that nothing from an earlier copy stays beside the new contents.
    Pasteboard::clearContents();
    // One item goes out as its decoded image plus its path, or as the path alone if it fails to
    // load; several items go out as paths only, with no image.
    if (selection.size() == 1) {
        const auto loaded = ImageLoader::load(selection.first().fileURL);
        Pasteboard::write(loaded ? std::optional<QImage>(loaded->image) : std::nullopt, {selection.first().fileURL});
        return;
    }
    Pasteboard::write(std::nullopt, fileURLsOf(selection));
}

void ScreenshotStore::shareSelection()
{
    const QList<ScreenshotItem> selection = selectedItems();
    if (selection.isEmpty())
        return;
    presentSharePicker(fileURLsOf(selection));
}

void ScreenshotStore::presentSharePicker(const QStringList& fileURLs)
{
    // The anchor window is the visible one under the pointer, else the active window, else a
    // stay-on-top window, else the first visible one; with no visible window no picker is shown.
    const QPoint mouse = QCursor::pos();
    QList<QWidget*> visibleWindows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow())
            visibleWindows.append(widget);

    QWidget* window = nullptr;
    for (QWidget* candidate : std::as_const(visibleWindows)) {
        if (candidate->frameGeometry().contains(mouse)) {
            window = candidate;
            break;
        }
    }
    if (!window)
        window = QApplication::activeWindow();
    if (!window) {
        if (visibleWindows.isEmpty())
            return;
        // Prefer a floating window (the island's level), else the first one.
        for (QWidget* candidate : std::as_const(visibleWindows)) {
            if (candidate->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                window = candidate;
                break;
            }
        }
        if (!window)
            window = visibleWindows.first();
    }
    // The picker is anchored to a 1x1 rectangle at the pointer, in the chosen window's
    // coordinates.
    const QPoint inView = window->mapFromGlobal(mouse);
    SharePicker picker(fileURLs);
    picker.show(window, QRect(inView, QSize(1, 1)), Qt::BottomEdge);
}

void ScreenshotStore::revealSelectionInFinder()
{
    // selectedItems falls back to a primary or first item, so this is empty only when the store
    // holds no items.
    const QStringList paths = fileURLsOf(selectedItems());
    if (paths.isEmpty())
        return;
    Workspace::activateFileViewerSelecting(paths);
}

void ScreenshotStore::moveToTrash(const ScreenshotItem& requested)
{
    // Looked up by id, so a stale copy still finds the current entry; an id no longer present does
    // nothing.
    const int index = indexOfItem(requested.id);
    if (index < 0)
        return;
    // Copied because m_items is replaced further down.
    const ScreenshotItem item = m_items[index];
    QString error;
    const auto trashedURL = Trash::moveToTrash(item.fileURL, &error);
    // On failure the store is left as it was and no undo record is pushed.
    if (!trashedURL) {
        SystemLog::log(QStringLiteral("Failed to move file to trash: ") + error);
        return;
    }
    pushDeletedRecord(DeletedScreenshotRecord{item, item.fileURL, *trashedURL});
    QList<ScreenshotItem> items = m_items;
    items.removeAt(index);
    setItems(std::move(items));
    QSet<QUuid> selected = m_selectedItemIDs;
    selected.remove(item.id);
    setSelectedItemIDs(selected);
    if (m_selectedItemID == item.id)
        setSelectedItemID(std::nullopt);
    AnalyticsTracker::shared().track(AnalyticsEventName::screenshotDeleted, {{QStringLiteral("path"), item.fileURL}});
    m_pinnedPaths.remove(item.fileURL);
    persistPinned();
    // allowEmpty is true, so a deletion does not select the first item by itself.
    normalizeSelection(std::nullopt, true);
    syncReleaseTestDiagnostics();
}

// The selection is taken once up front because each moveToTrash changes both m_items and the
// selection.
void ScreenshotStore::moveSelectedToTrash()
{
    const QList<ScreenshotItem> selection = selectedItems();
    for (const ScreenshotItem& item : selection)
        moveToTrash(item);
    normalizeSelection(std::nullopt, true);
}

void ScreenshotStore::pushDeletedRecord(const DeletedScreenshotRecord& record)
{
    m_recentlyDeleted.append(record);
    // Drops the oldest records first: with undoDepth 3 and a fourth push, the first record goes.
    while (m_recentlyDeleted.size() > undoDepth)
        m_recentlyDeleted.removeFirst();
}

bool ScreenshotStore::undoLastDeletion()
{
    if (m_recentlyDeleted.isEmpty())
        return false;
    // Taken off before the checks, so a record whose restore fails is not tried again.
    const DeletedScreenshotRecord record = m_recentlyDeleted.takeLast();
    if (!FileAttributes::exists(record.trashedURL))
        return false;
    const QString destination = uniqueRestoreURL(record.originalURL);
    QString error;
    if (!Trash::restore(record.trashedURL, destination, &error)) {
        SystemLog::log(QStringLiteral("Failed to restore screenshot from trash: ") + error);
        return false;
    }
    const auto attributes = FileAttributes::read(destination);
    ScreenshotItem item = record.item;
    // The restored item gets a fresh id; the other fields come from the record and are refreshed
    // from the file where it can be read.
    item.id = QUuid::createUuid();
    item.fileURL = destination;
    item.createdAt = attributes && attributes->creationDate ? *attributes->creationDate : record.item.createdAt;
    item.fileSize = attributes && attributes->size ? *attributes->size : record.item.fileSize;

    QList<ScreenshotItem> items = m_items;
    // Any item already listed at the destination path is dropped, so the restored file appears
    // once, at the front.
    items.removeIf([&](const ScreenshotItem& existing) { return existing.fileURL == destination; });
    items.prepend(item);
    setItems(std::move(items));
    selectOnly(item.id);
    if (item.isPinned)
        m_pinnedPaths.insert(destination);
    else
        m_pinnedPaths.remove(destination);
    pruneIfNeeded();
    persistPinned();
    AnalyticsTracker::shared().track(AnalyticsEventName::screenshotRestored, {{QStringLiteral("path"), destination}});
    return true;
}

// If "/p/Shot.png" is taken, this tries "/p/Shot (Restored 1).png", then 2 and on up to 1000, and
// after that a name with an upper-case UUID.
QString ScreenshotStore::uniqueRestoreURL(const QString& preferred)
{
    if (!FileAttributes::exists(preferred))
        return preferred;
    const PathParts parts(preferred);
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate =
            parts.withName(QStringLiteral("%1 (Restored %2).%3").arg(parts.base).arg(n).arg(parts.extension));
        if (!FileAttributes::exists(candidate))
            return candidate;
    }
    return parts.withName(parts.base + QStringLiteral("-restored-")
                          + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                          + parts.extension);
}

// Renaming to the file's own path returns it unchanged; if "Shot.png" is taken, this tries "Shot
// 2.png" up to "Shot 1000.png", then a UUID suffix.
QString ScreenshotStore::uniqueRenameURL(const QString& from, const QString& preferred)
{
    if (preferred == from)
        return from;
    if (!FileAttributes::exists(preferred))
        return preferred;
    const PathParts parts(preferred);
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate =
            parts.withName(parts.base + QLatin1Char(' ') + QString::number(n) + parts.dottedExtension());
        if (!FileAttributes::exists(candidate))
            return candidate;
    }
    return parts.withName(parts.base + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces)
                          + parts.dottedExtension());
}

bool ScreenshotStore::rename(const ScreenshotItem& requested, const QString& newName)
{
    const int index = indexOfItem(requested.id);
    if (index < 0)
        return false;
    const ScreenshotItem current = m_items[index];
    // Trimmed, with path and colon separators made dashes: " a/b:c " becomes "a-b-c".
    QString name = newName.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    // A control character (a NUL would cut the name short in the file system) makes the name unusable.
    if (name.isEmpty() || hasControlCharacter(name))
        return false;
    const PathParts currentParts(current.fileURL);
    // The current extension is always appended, so the typed text is only ever the base name.
    name += currentParts.dottedExtension();
    const QString target = uniqueRenameURL(current.fileURL, currentParts.withName(name));
    // An unchanged name succeeds without touching the file.
    if (target == current.fileURL)
        return true;
    // QFile::rename never replaces an existing file, also when one appeared meanwhile.
    QFile file(current.fileURL);
    if (!file.rename(target)) {
        SystemLog::log(QStringLiteral("Failed to rename screenshot: ") + file.errorString());
        return false;
    }
    const auto attributes = FileAttributes::read(target);
    QList<ScreenshotItem> items = m_items;
    // Edited in place at the same index, which is still valid because nothing changed m_items
    // since the lookup.
    ScreenshotItem& renamed = items[index];
    renamed.fileURL = target;
    renamed.fileSize = attributes && attributes->size ? *attributes->size : current.fileSize;
    setItems(std::move(items));
    // m_pinnedPaths is keyed by path, so a pinned item's entry must move to the new path.
    if (current.isPinned) {
        m_pinnedPaths.remove(current.fileURL);
        m_pinnedPaths.insert(target);
        persistPinned();
    }
    // Keeps the renamed item as the primary selection.
    normalizeSelection(current.id, false);
    AnalyticsTracker::shared().track(AnalyticsEventName::screenshotRenamed,
                                     {{QStringLiteral("from"), QFileInfo(current.fileURL).fileName()},
                                      {QStringLiteral("to"), QFileInfo(target).fileName()}});
    return true;
}
