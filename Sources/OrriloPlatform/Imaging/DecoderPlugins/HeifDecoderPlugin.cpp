/*
 * Decodes a HEIF file through libheif, reading from the already opened QIODevice, within a
 * request's bounding size, pixel limit and abandon check. When a bounding size is smaller than the
 * image, the smallest embedded thumbnail that still covers the fitted size is decoded instead of
 * the primary image. The result is either scaled down to the bounding size or deep-copied out of
 * libheif's buffer. Its point size comes from the primary image's Exif resolution.
 */
#include "HeifDecoderPlugin.h"

#include "OrriloPlatform/Imaging/ImageResolution.h"

#include <QIODevice>
#include <QtEndian>
#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace {

using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// libheif reads through the already opened file: the path is never opened a second time.
const heif_reader deviceReader{
    1,
    [](void* device) -> int64_t { return static_cast<QIODevice*>(device)->pos(); },
    [](void* data, size_t size, void* device) -> int {
        // A read counts only when it delivers exactly `size` bytes; a short read is reported as
        // failure (nonzero).
        return static_cast<QIODevice*>(device)->read(static_cast<char*>(data), qint64(size)) == qint64(size) ? 0 : 1;
    },
    [](int64_t position, void* device) -> int { return static_cast<QIODevice*>(device)->seek(position) ? 0 : 1; },
    [](int64_t targetSize, void* device) -> heif_reader_grow_status {
        // The device's size is known up front, so a request is either within the file or beyond
        // its end.
        return targetSize <= static_cast<QIODevice*>(device)->size() ? heif_reader_grow_status_size_reached
                                                                     : heif_reader_grow_status_size_beyond_eof;
    },
};

// Passes only for positive sides and at most pixelLimit pixels, multiplied in 64 bits. With
// allocationLimitBytes left at 0, nothing passes.
bool withinLimit(const heif_image_handle* handle, const ImageDecodeRequest& request)
{
    const qint64 width = heif_image_handle_get_width(handle);
    const qint64 height = heif_image_handle_get_height(handle);
    return width > 0 && height > 0 && width * height <= request.pixelLimit();
}

std::optional<QSizeF> dotsPerInch(heif_image_handle* handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return std::nullopt;
    // Checked before allocating: under 4 bytes cannot hold the offset, and over 1 MB is refused.
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    // An EXIF block is at most 64 KB in any real file.
    if (size < 4 || size > 1024 * 1024)
        return std::nullopt;
    QByteArray exif(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, exif.data()).code != heif_error_Ok)
        return std::nullopt;
    // The block starts with the offset of the TIFF header after these four bytes.
    const quint32 offset = qFromBigEndian<quint32>(exif.constData());
    // Keeps 4 + offset within the block, so mid never starts past its end.
    if (offset > quint32(exif.size() - 4))
        return std::nullopt;
    return ImageResolution::dotsPerInchFromExif(exif.mid(4 + offset));
}

// The smallest embedded thumbnail that still covers the size shown; none when none does.
std::optional<Handle> coveringThumbnail(heif_image_handle* primary, QSize target, const ImageDecodeRequest& request)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return std::nullopt;
    // At most 16 IDs are examined, and `listed` may be fewer than count.
    std::vector<heif_item_id> ids(size_t(std::min(count, 16)));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), int(ids.size()));
    std::optional<Handle> best;
    qint64 bestArea = 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &raw).code != heif_error_Ok)
            continue;
        Handle thumbnail(raw, heif_image_handle_release);
        const int width = heif_image_handle_get_width(raw);
        const int height = heif_image_handle_get_height(raw);
        const qint64 area = qint64(width) * height;
        // A thumbnail that is too small in either side, or past the pixel limit, is skipped and
        // released when `thumbnail` leaves scope. Among the rest the smallest area wins.
        if (width < target.width() || height < target.height() || !withinLimit(raw, request))
            continue;
        if (!best || area < bestArea) {
            best = std::move(thumbnail);
            bestArea = area;
        }
    }
    return best;
}

} // namespace

std::optional<LoadedImage> HeifDecoderPlugin::decode(QIODevice& file, const ImageDecodeRequest& request)
{
    // Rewound so that libheif's reads through deviceReader start at the beginning of the file.
    if (!file.seek(0))
        return std::nullopt;
    const Context context(heif_context_alloc(), heif_context_free);
    if (!context || heif_context_read_from_reader(context.get(), &deviceReader, &file, nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawPrimary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawPrimary).code != heif_error_Ok)
        return std::nullopt;
    const Handle primary(rawPrimary, heif_image_handle_release);
    const QSize fullPixels(heif_image_handle_get_width(rawPrimary), heif_image_handle_get_height(rawPrimary));

    std::optional<Handle> thumbnail;
    if (request.boundingPixels && fullPixels.isValid()) {
        // Example: 4032 x 3024 in 640 x 640 gives 640 x 480. A 320 x 240 thumbnail is refused and
        // a 1024 x 768 one is accepted.
        const QSize target = fullPixels.width() <= request.boundingPixels->width()
                                     && fullPixels.height() <= request.boundingPixels->height()
                                 ? fullPixels
                                 : fullPixels.scaled(*request.boundingPixels, Qt::KeepAspectRatio);
        if (target != fullPixels)
            thumbnail = coveringThumbnail(rawPrimary, target, request);
    }
    // The limit applies to the handle actually decoded, so a covering thumbnail can load a picture
    // whose primary image exceeds it.
    heif_image_handle* source = thumbnail ? thumbnail->get() : rawPrimary;
    // Larger than the allocation limit: no image, as for an undecodable file.
    if (!withinLimit(source, request) || request.abandoned())
        return std::nullopt;

    heif_image* rawImage = nullptr;
    if (heif_decode_image(source, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    const Image decoded(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    const bool hasAlpha = heif_image_handle_has_alpha_channel(source);
    const QImage view(pixels, width, height, stride, hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    QImage image;
    // A thumbnail may still be larger than the bounding size, so the size is checked after
    // decoding. Otherwise copy detaches the pixels before decoded frees them.
    if (request.boundingPixels
        && (width > request.boundingPixels->width() || height > request.boundingPixels->height()))
        image = view.scaled(*request.boundingPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else
        image = view.copy(); // the pixels belong to libheif
    if (image.isNull())
        return std::nullopt;
    // A transformed primary image (rotation) reports its displayed size: use what was decoded when
    // no thumbnail stood in for it.
    const QSize shownPixels = thumbnail ? fullPixels : QSize(width, height);
    // The resolution always comes from the primary image's Exif, even when a thumbnail was
    // decoded.
    const std::optional<QSizeF> resolution = dotsPerInch(rawPrimary);
    const QSizeF points = resolution ? QSizeF(shownPixels.width() * 72.0 / resolution->width(),
                                              shownPixels.height() * 72.0 / resolution->height())
                                     : QSizeF(shownPixels);
    return LoadedImage{image, points};
}
