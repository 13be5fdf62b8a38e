#pragma once

#include "OrriloPlatform/Files/FileChangeStamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// An image file in the formats a paste may ask for, without holding its decoded pixels: the file's
// own bytes serve the format the file is in, any other format is encoded from the file when asked.
// Every call reads and decodes; safe on any thread, meant for threads other than the GUI thread.
namespace ImageFileEncodings {

struct CheckedFile
{
    // The state of the file that was checked: encodings are made only while it holds.
    FileChangeStamp stamp;
    // The file's bytes and the MIME type they are in, when that is one of offeredTypes(); else
    // both empty.
    QByteArray ownBytes;
    QString ownType;
};

// The MIME types an image is offered as, PNG first, then every other type Qt writes.
QStringList offeredTypes();

// Whether the file reads as an image (as ImageLoader::load reads it) and stayed unchanged while it
// was checked; none otherwise.
std::optional<CheckedFile> check(const QString& path);

// The image of the checked file encoded as `type`, one of offeredTypes(); empty when the file
// changed since, no longer reads, or the type does not encode.
QByteArray encode(const QString& path, const FileChangeStamp& stamp, const QString& type);

} // namespace ImageFileEncodings
