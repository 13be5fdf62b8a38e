#pragma once

#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reads the screenshot's whole content for undo snapshots. Content equal to what was last read or
// written comes back as that same shared byte array, so a history of unchanged files holds one
// copy of the bytes however long it grows.
//
// A read never blocks and never grows without end: only a regular file (a link to one counts) of at
// most maximumSize bytes is read; a FIFO, a device or a larger file reads as unreadable.
class ScreenshotFileBytes
{
public:
    // Twice the decode limit: the file of any image that decodes within the limit fits.
    static constexpr qint64 maximumSize = 2 * qint64(ImageLoader::decodeLimitMegabytes) * 1024 * 1024;

    // None (with the reason) when the file cannot be read.
    std::optional<QByteArray> read(const QString& path, QString* errorDescription = nullptr);
    // Bytes just written into the file.
    void remember(const QByteArray& bytes) { m_last = bytes; }

private:
    QByteArray m_last;
};
