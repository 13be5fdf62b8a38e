#pragma once

#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QSizeF>
#include <QString>
#include <optional>

// The decoded screenshot, read again only when the file at the path changes: the cache is keyed
// by the path, the file's identity, kind, size and modification time (nanoseconds), so a rewrite,
// a replacement through rename or a restore is always seen. Holds one image. Only a regular file
// within ScreenshotFileBytes::maximumSize is decoded, never blocking on a FIFO or a device.
class ScreenshotImageCache
{
public:
    // None when the file cannot be read or decoded.
    std::optional<LoadedImage> image(const QString& path);
    // The image's size in points.
    std::optional<QSizeF> pointSize(const QString& path);
    // Whether the file is an image too large to decode within the decode limit (or to read).
    bool isTooLarge(const QString& path);
    // How many times a file was decoded (for tests and benchmarks).
    int decodeCount() const { return m_decodeCount; }

private:
    struct FileKey
    {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        bool isRegularFile = false;
        bool operator==(const FileKey&) const = default;
    };
    static std::optional<FileKey> keyFor(const QString& path);

    std::optional<FileKey> m_key;
    std::optional<LoadedImage> m_image;
    bool m_tooLarge = false;
    int m_decodeCount = 0;
};
