#pragma once

#include "Models/DeletedScreenshotRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The file side of the library's actions: the pasteboard, the file manager, the Trash and renames.
// Names are chosen so that no existing file is ever replaced. Failures are logged as one line and
// reported as none.
namespace ScreenshotFileActions {

// One file goes on the pasteboard as the file, and as its image when its header reads as one;
// several go as files. What was there before is replaced. True when the pasteboard took them; a
// refusal is logged (by the pasteboard).
bool copyToPasteboard(const QStringList& paths);
void revealInFileManager(const QStringList& paths);

// The path the file has in the Trash: Orrilo's own bounded Trash for every name, never one that may
// retry without end. A file that cannot be moved stays where it was (logged).
std::optional<QString> moveToTrash(const QString& path);
// Puts a trashed file back at its former path, or beside it under "<name> (Restored <n>)" when that
// is taken; the path it has now. None when the file has left the Trash. `beforeMove` hears the path
// just before the file moves there.
std::optional<QString> restoreFromTrash(const DeletedScreenshotRecord& record,
                                        const std::function<void(const QString& target)>& beforeMove = {});
// Renames the file to the name the user typed, cleaned as TypedFileName says (the extension kept),
// or to "<name> <n>" when that is taken; the path it has now, the same path when the name does not
// change (also when it is the file's own name, whatever it holds). None for a name that cleans to
// nothing. `beforeMove` hears the new path just before the
// file moves there.
std::optional<QString> rename(const QString& path, const QString& newName,
                              const std::function<void(const QString& target)>& beforeMove = {});

// `preferred` when it is free, else the first free "(Restored n)" name beside it.
QString uniqueRestoreURL(const QString& preferred);
// `preferred` when it is `from` or free, else the first free "<name> <n>" beside it.
QString uniqueRenameURL(const QString& from, const QString& preferred);

} // namespace ScreenshotFileActions
