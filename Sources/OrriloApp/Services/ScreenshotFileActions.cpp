/*
 * Carries out the library's file operations through platform helpers: the pasteboard, the file
 * viewer, the Trash and exclusive moves. restoreFromTrash and rename pick a free destination with
 * uniqueRestoreURL or uniqueRenameURL, tell the caller through beforeMove, and then move. A
 * failing move is logged through SystemLog and returns nullopt. Each numbered search tries up to
 * 1000 names before falling back to a UUID suffix.
 */
#include "Services/ScreenshotFileActions.h"

#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/Workspace.h"
#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/Trash.h"
#include "OrriloPlatform/Files/TypedFileName.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "Utilities/FileNameParts.h"

#include <QUuid>

namespace ScreenshotFileActions {

bool copyToPasteboard(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    // Replaced in one change of owner, not cleared first: a clipboard keeper takes an empty
    // clipboard for its owner gone and puts its own last copy back over this one.
    return Pasteboard::writeFiles(paths);
}

void revealInFileManager(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    Workspace::activateFileViewerSelecting(paths);
}

std::optional<QString> moveToTrash(const QString& path)
{
    QString error;
    const auto trashedURL = Trash::moveToTrash(path, &error);
    if (!trashedURL)
        SystemLog::log(QStringLiteral("Failed to move file to trash: ") + error);
    return trashedURL;
}

std::optional<QString> restoreFromTrash(const DeletedScreenshotRecord& record,
                                        const std::function<void(const QString& target)>& beforeMove)
{
    // A record whose trashed file is gone yields none before any name is chosen or beforeMove is
    // called.
    if (!FileAttributes::exists(record.trashedURL))
        return std::nullopt;
    const QString destination = uniqueRestoreURL(record.originalURL);
    // beforeMove hears the destination even when the restore below then fails.
    if (beforeMove)
        beforeMove(destination);
    QString error;
    if (!Trash::restore(record.trashedURL, destination, &error)) {
        SystemLog::log(QStringLiteral("Failed to restore screenshot from trash: ") + error);
        return std::nullopt;
    }
    return destination;
}

std::optional<QString> rename(const QString& path, const QString& newName,
                              const std::function<void(const QString& target)>& beforeMove)
{
    const FileNameParts parts(path);
    // The name the file already has (also one an outside program gave it) leaves the file alone.
    if (parts.siblingWithBase(newName.trimmed()) == path)
        return path;
    const QString name = TypedFileName::cleaned(newName);
    if (name.isEmpty())
        return std::nullopt;
    // uniqueRenameURL gives back path itself when the cleaned name leads to the same file; that
    // case returns below without a move.
    const QString target = uniqueRenameURL(path, parts.siblingWithBase(name));
    if (target == path)
        return path;
    // Called only once a move will really be attempted, with the final target.
    if (beforeMove)
        beforeMove(target);
    // Never replaces an existing file, also when one appeared meanwhile; a name that is no UTF-8 is
    // moved under its own bytes.
    QString error;
    if (!ExclusiveFile::moveWithoutReplacing(path, target, &error)) {
        SystemLog::log(QStringLiteral("Failed to rename screenshot: ") + error);
        return std::nullopt;
    }
    return target;
}

QString uniqueRestoreURL(const QString& preferred)
{
    if (!FileAttributes::exists(preferred))
        return preferred;
    const FileNameParts parts(preferred);
    // When "Shot" is taken, the candidates are "Shot (Restored 1)", then "Shot (Restored 2)", and
    // so on, each checked for existence.
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate =
            parts.siblingWithBase(parts.base + QStringLiteral(" (Restored ") + QString::number(n) + QLatin1Char(')'));
        if (!FileAttributes::exists(candidate))
            return candidate;
    }
    // After 1000 taken names, a UUID suffix is used without checking whether that name exists.
    return parts.siblingWithBase(parts.base + QStringLiteral("-restored-")
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

QString uniqueRenameURL(const QString& from, const QString& preferred)
{
    // The file's own name counts as free, so a rename to itself never gets a number.
    if (preferred == from)
        return from;
    if (!FileAttributes::exists(preferred))
        return preferred;
    const FileNameParts parts(preferred);
    // Numbering starts at 2, so a taken "Shot" becomes "Shot 2", then "Shot 3".
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate = parts.siblingWithBase(parts.base + QLatin1Char(' ') + QString::number(n));
        if (!FileAttributes::exists(candidate))
            return candidate;
    }
    return parts.siblingWithBase(parts.base + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace ScreenshotFileActions
