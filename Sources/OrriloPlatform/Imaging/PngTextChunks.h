#pragma once

#include <QHash>
#include <QString>

// The uncompressed text entries ("Software", "Creation Time", ...) that a PNG file carries before
// its image data. Only the chunks before the first image-data chunk are read, and no more than
// `maximumBytes` of the file, so a large or hostile file costs little; the file is opened without
// blocking and only when it is a regular file. A file that is no PNG gives no entries.
namespace PngTextChunks {

inline constexpr qint64 maximumBytes = 64 * 1024;

QHash<QString, QString> read(const QString& path, qint64 byteLimit = maximumBytes);

} // namespace PngTextChunks
