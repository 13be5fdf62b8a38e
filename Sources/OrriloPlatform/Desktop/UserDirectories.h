#pragma once

#include <QByteArray>
#include <QString>

// The user's well-known folders (Desktop, Pictures, Downloads, ...) as the desktop's folder
// settings name them: the lines XDG_PICTURES_DIR="$HOME/Bilder" of $XDG_CONFIG_HOME/user-dirs.dirs.
// A folder the file does not name is the home folder's usual one ("Pictures").
//
// The file is read as a settings file: only when it is a regular file of bounded size, opened so
// that a FIFO or a device in its place is refused at once. (QStandardPaths opens it with a plain
// blocking read, so a FIFO there would stop the caller for good.) No answer is checked for
// existence or use: callers check what they take. Any thread.
namespace UserDirectories {

enum class Kind { desktop, documents, downloads, music, pictures, videos, publicShare, templates };

// The folder's clean absolute path.
QString path(Kind kind);
// The same from the file's contents, for the given home folder.
QString path(Kind kind, const QByteArray& settings, const QString& home);

// $XDG_CONFIG_HOME/user-dirs.dirs.
QString settingsPath();

// A user-dirs.dirs file is a few hundred bytes; a larger one than this is not read.
constexpr qint64 maximumSettingsSize = 1024 * 1024;

} // namespace UserDirectories
