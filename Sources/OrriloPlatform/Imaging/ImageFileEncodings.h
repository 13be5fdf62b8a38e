#pragma once

#include "OrriloPlatform/Files/FileChangeStamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// An image file in the formats a paste may ask for, without holding its decoded pixels: the file's
// own bytes serve the format the file is in, any other format is encoded from the file when asked.
// check() reads the file's header only; ownBytes() and encode() read the whole file (encode() also
// decodes it), for threads other than the GUI thread. Safe on any thread.
namespace ImageFileEncodings {

struct CheckedFile
{
    // The state of the file that was checked: its bytes are read and encoded only while it holds.
    FileChangeStamp stamp;
    // The MIME type the file's bytes are in, when that is one of offeredTypes(); else empty.
    QString ownType;
};

// The MIME types an image is offered as, PNG first, then every other type Qt writes.
QStringList offeredTypes();

// Whether the file reads as an image, judged by its header as ImageLoader::formatByHeader judges
// it, and stayed unchanged while it was checked; none otherwise.
std::optional<CheckedFile> check(const QString& path);

// The file's bytes, read whole; none when the file changed since it was checked or cannot be read.
std::optional<QByteArray> ownBytes(const QString& path, const FileChangeStamp& stamp);

// The image of the checked file encoded as `type`, one of offeredTypes(); empty when the file
// changed since, does not decode, or the type does not encode.
QByteArray encode(const QString& path, const FileChangeStamp& stamp, const QString& type);

} // namespace ImageFileEncodings
