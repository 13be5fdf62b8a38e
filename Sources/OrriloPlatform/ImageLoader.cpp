/*
 * Reads an image file into a QImage and its size in points, choosing the decoder from the file's
 * first bytes. A PDF header goes to poppler, a HEIF brand to libheif, and everything else to
 * QImageReader. Both public calls go through read: load passes no bounding size, and loadFitting
 * passes a non-empty one. Each reader honours it either by decoding smaller or by scaling
 * afterwards with scaledToFit. The point size describes the full image even when the returned
 * pixels are reduced.
 */
#include "ImageLoader.h"

#include "ImageResolution.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <libheif/heif.h>
#include <poppler-qt6.h>

#include <memory>
#include <mutex>

namespace {

// Twice the 72 points per inch, so an A4 page (595 x 842 points) renders at about 1190 x 1684
// pixels.
constexpr double pdfDotsPerInch = 144;
// readPdf lowers the dpi below 144 for a page large enough that its longer side would pass this.
constexpr int pdfLongestSidePixels = 8192;

// Example: 4000 x 3000 in 800 x 800 gives 800 x 600. A 10000 x 1 strip in 100 x 100 rounds to 100
// x 0 and is raised to 100 x 1.
QSize fitted(QSize full, QSize bounding)
{
    if (full.width() <= bounding.width() && full.height() <= bounding.height())
        return full;
    return full.scaled(bounding, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Without a bounding size, or when the image already fits, the input comes back as it is with no
// resampling.
QImage scaledToFit(const QImage& image, std::optional<QSize> bounding)
{
    if (!bounding)
        return image;
    const QSize size = fitted(image.size(), *bounding);
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// 3000 pixels at 300 dpi give 720 points; without a declared resolution a pixel counts as one
// point.
QSizeF pointSize(QSize pixels, std::optional<QSizeF> dotsPerInch)
{
    if (!dotsPerInch)
        return QSizeF(pixels);
    return QSizeF(pixels.width() * 72.0 / dotsPerInch->width(), pixels.height() * 72.0 / dotsPerInch->height());
}

std::optional<LoadedImage> readPdf(const QString& path, std::optional<QSize> bounding)
{
    // A file that fails to load is reported as none; poppler's own messages would only add noise.
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); });
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return std::nullopt;
    const QSizeF points = page->pageSizeF();
    // Negated comparisons so that a NaN size is refused as well, which a test for <= 0 would let
    // through.
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;

    // The longer side is held to 8192 pixels: a 5000-point side gives 8192 * 72 / 5000, about 118
    // dpi, instead of 144.
    double dotsPerInch =
        std::min(pdfDotsPerInch, pdfLongestSidePixels * 72.0 / std::max(points.width(), points.height()));
    // Both sides must fit: an A4 page in 400 x 400 gets min(400*72/595, 400*72/842), about 34.2
    // dpi and roughly 283 x 400 pixels.
    if (bounding) {
        const double scale =
            std::min(bounding->width() * 72.0 / points.width(), bounding->height() * 72.0 / points.height());
        dotsPerInch = std::min(dotsPerInch, scale);
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(Qt::white);
    const QImage image = page->renderToImage(dotsPerInch, dotsPerInch);
    if (image.isNull())
        return std::nullopt;
    // Rounding may give one pixel more than the bounding size.
    return LoadedImage{scaledToFit(image, bounding), points};
}

std::optional<QSizeF> heifDotsPerInch(heif_image_handle* handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return std::nullopt;
    // Sized from what libheif reports; fewer than 4 bytes cannot hold the offset read below.
    QByteArray exif(qsizetype(heif_image_handle_get_metadata_size(handle, id)), Qt::Uninitialized);
    if (exif.size() < 4 || heif_image_handle_get_metadata(handle, id, exif.data()).code != heif_error_Ok)
        return std::nullopt;
    // The block starts with the offset of the TIFF header after these four bytes.
    const quint32 offset = qFromBigEndian<quint32>(exif.constData());
    // Keeps 4 + offset within the block, so mid never starts past its end.
    if (offset > quint32(exif.size() - 4))
        return std::nullopt;
    return ImageResolution::dotsPerInchFromExif(exif.mid(4 + offset));
}

std::optional<LoadedImage> readHeif(const QString& path, std::optional<QSize> bounding)
{
    // Each libheif object is held with its release function, so every early return frees what was
    // allocated so far.
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context
        || heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code
               != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                          heif_image_handle_release);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> decoded(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle.get());
    const QImage view(pixels, width, height, stride, hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    QImage image = bounding ? scaledToFit(view, bounding) : view;
    // scaledToFit hands back its input when no scaling is needed. Equal bit pointers therefore
    // mean the result still points into the buffer that decoded frees on return, so it is
    // deep-copied.
    if (image.constBits() == view.constBits())
        image = view.copy(); // the pixels belong to libheif
    if (image.isNull())
        return std::nullopt;
    // The point size uses the decoded width and height, not the scaled image.
    return LoadedImage{image, pointSize(QSize(width, height), heifDotsPerInch(handle.get()))};
}

std::optional<LoadedImage> readWithQt(const QString& path, std::optional<QSize> bounding)
{
    QImageReader reader(path);
    // The content decides, not the name: a text file called .png is no image.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize stored = reader.size();
    // The size the reader reports is the stored one; a 90-degree turn swaps it.
    const bool transposed = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize oriented = transposed ? stored.transposed() : stored;
    if (bounding && stored.isValid()) {
        // The reader scales before it turns the image upright.
        const QSize target = fitted(oriented, *bounding);
        // Example: stored 4000 x 3000 turned upright is 3000 x 4000, which fits 800 x 800 as 600 x
        // 800. The reader is asked for 800 x 600, the stored orientation.
        if (target != oriented)
            reader.setScaledSize(transposed ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // When no size was known up front, no scaled size was set, so what was read is the full image.
    const QSize fullPixels = stored.isValid() ? oriented : image.size();
    // Catches a reader that ignores or rounds the scaled size, and images whose size was unknown
    // before reading.
    image = scaledToFit(image, bounding);

    // The declared dpi is in stored axes, so it is swapped along with the image.
    std::optional<QSizeF> dotsPerInch = ImageResolution::declaredDotsPerInch(path);
    if (dotsPerInch && transposed)
        dotsPerInch = dotsPerInch->transposed();
    return LoadedImage{image, pointSize(fullPixels, dotsPerInch)};
}

std::optional<LoadedImage> read(const QString& path, std::optional<QSize> bounding)
{
    QByteArray head;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        head = file.read(64);
    }
    if (head.isEmpty())
        return std::nullopt;
    if (head.startsWith("%PDF-"))
        return readPdf(path, bounding);
    // libheif's file-type check is given at least 12 bytes; shorter files go to Qt.
    if (head.size() >= 12) {
        const heif_filetype_result heif =
            heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
        if (heif == heif_filetype_yes_supported || heif == heif_filetype_yes_unsupported)
            return readHeif(path, bounding);
    }
    return readWithQt(path, bounding);
}

} // namespace

namespace ImageLoader {

std::optional<LoadedImage> load(const QString& path) { return read(path, std::nullopt); }

// An empty bounding size gives none rather than the full image; load is the call for that.
std::optional<LoadedImage> loadFitting(const QString& path, QSize boundingPixels)
{
    if (boundingPixels.width() <= 0 || boundingPixels.height() <= 0)
        return std::nullopt;
    return read(path, boundingPixels);
}

} // namespace ImageLoader
