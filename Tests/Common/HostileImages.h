#pragma once

#include <QList>
#include <QString>

// Image files made to cost a reader that walks their headers as much as they can: a JPEG start
// followed by nothing but fill bytes, restart markers, or application segments (empty, or each as
// long as the format allows), and a PNG of empty chunks; each runs off its end without image data.
// Written in pieces, so a file of many megabytes costs little memory.
namespace HostileImages {

enum class Kind { jpegFillBytes, jpegRestartMarkers, jpegEmptySegments, jpegLongSegments, pngEmptyChunks };

QList<Kind> kinds();
const char* name(Kind kind);
// "jpg" or "png".
QString extension(Kind kind);
// Writes a file of the kind, `size` bytes long, at the path; false when it could not.
bool write(Kind kind, const QString& path, qint64 size);

} // namespace HostileImages
