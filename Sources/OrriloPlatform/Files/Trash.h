#pragma once

#include <QString>
#include <optional>

// The desktop's Trash, laid out as file managers read it: a file on the file system of the home
// folder goes to the home Trash ($XDG_DATA_HOME/Trash), a file on another file
// system to that file system's own Trash at its top ($topdir/.Trash/$uid, else $topdir/.Trash-$uid);
// nothing is copied across file systems. Each trashed file has its record ("info/<name>.trashinfo",
// its original path URL-escaped), written before the file moves and taken back when the move fails.
// Every call makes a bounded number of system calls, whatever the name and whatever the file system
// answers (a name too long for a record, a disk out of space or inodes).
namespace Trash {

// Moves the file (or link, or folder) to the Trash; its path inside the Trash, or none with the
// reason. On failure the file stays where it was and no record is left behind.
std::optional<QString> moveToTrash(const QString& path, QString* errorDescription);
// Moves a trashed file back to `destination` (never over an existing file) and drops its record
// in the Trash.
bool restore(const QString& trashedPath, const QString& destination, QString* errorDescription);

} // namespace Trash
