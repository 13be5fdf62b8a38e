/*
 * Decodes the screenshot once for each distinct state of the file. keyFor stamps the path with
 * device, inode, size, kind and modification time, and image() decodes again only when that key
 * differs from the stored one. pointSize and isTooLarge both go through image(), so any of the
 * three calls refreshes the shared state.
 */
#include "Editor/Document/ScreenshotImageCache.h"

#include "Editor/Document/ScreenshotFileBytes.h"

#include "OrriloPlatform/Files/FileChangeStamp.h"

std::optional<ScreenshotImageCache::FileKey> ScreenshotImageCache::keyFor(const QString& path)
{
    const FileChangeStamp stamp = FileChangeStamp::of(path);
    if (!stamp.exists)
        return std::nullopt;
    // Seconds and nanoseconds are folded into one number: 5 s and 200 ns give 5000000200, so two
    // writes within the same second still give different keys.
    return FileKey{path,
                   stamp.device,
                   stamp.inode,
                   stamp.size,
                   stamp.modificationSeconds * 1000000000 + stamp.modificationNanoseconds,
                   stamp.isRegularFile};
}

std::optional<LoadedImage> ScreenshotImageCache::image(const QString& path)
{
    const std::optional<FileKey> key = keyFor(path);
    // A vanished file clears everything, so whatever later appears at the path is decoded afresh.
    if (!key) {
        m_key.reset();
        m_image.reset();
        m_tooLarge = false;
        return std::nullopt;
    }
    if (m_key != key) {
        // The same bounds as every other read of the editor: a regular file of bounded size.
        m_tooLarge = key->isRegularFile && key->size > ScreenshotFileBytes::maximumSize;
        // Files that are not regular, and oversized ones, never reach the loader, so a FIFO or a
        // device cannot block it.
        m_image = key->isRegularFile && !m_tooLarge ? ImageLoader::load(path) : std::nullopt;
        // A failed decode of an in-bounds file still counts as too large when the loader reports
        // that its allocation limit would be exceeded.
        if (!m_image && key->isRegularFile && !m_tooLarge)
            m_tooLarge = ImageLoader::exceedsAllocationLimit(path);
        // Counts every key change, including changes where no load was attempted.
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

bool ScreenshotImageCache::isTooLarge(const QString& path)
{
    // Called only for its side effect of refreshing m_tooLarge for this path.
    image(path);
    return m_tooLarge;
}
