/*
 * Caches one decoded image, keyed by path, device, inode, size and modification time. image
 * decodes again only when that key changes; pointSize answers from the same cache.
 */
#include "UI/Editor/Document/ScreenshotImageCache.h"

#include <QFile>

#include <sys/stat.h>

std::optional<ScreenshotImageCache::FileKey> ScreenshotImageCache::keyFor(const QString& path)
{
    struct stat status
    {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileKey{path, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                   qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec)};
}

std::optional<LoadedImage> ScreenshotImageCache::image(const QString& path)
{
    const std::optional<FileKey> key = keyFor(path);
    // A file that cannot be found clears the cache, so a file that reappears is always decoded
    // afresh.
    if (!key) {
        m_key.reset();
        m_image.reset();
        return std::nullopt;
    }
    if (m_key != key) {
        m_image = ImageLoader::load(path);
        // Counts each actual decode; cache hits leave the count alone.
        ++m_decodeCount;
        m_key = key;
    }
    return m_image;
}

std::optional<QSizeF> ScreenshotImageCache::pointSize(const QString& path)
{
    const std::optional<LoadedImage> loaded = image(path);
    if (!loaded)
        return std::nullopt;
    return loaded->pointSize;
}
