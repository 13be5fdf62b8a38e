#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's contents atomically: the bytes go to a temporary file in the same folder,
// which is then renamed over the target, so readers see the old or the new contents, never a mix.
// Unlike QSaveFile it does not force the data to the disk before the rename: the files written
// this way are rewritten often and small, and waiting for the disk each time would stall the GUI.
namespace AtomicFile {

bool write(const QString& path, const QByteArray& contents, QString* errorDescription = nullptr);

} // namespace AtomicFile
