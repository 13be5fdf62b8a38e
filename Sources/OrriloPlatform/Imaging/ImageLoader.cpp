#include "OrriloPlatform/Imaging/ImageLoader.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Imaging/ImageDecoderPlugin.h"
#include "OrriloPlatform/Imaging/ImageDecoderPlugins.h"
#include "OrriloPlatform/Imaging/ImageDownscale.h"
#include "OrriloPlatform/Imaging/ImageResolution.h"
#include "OrriloPlatform/Imaging/PdfPageRendering.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <atomic>

namespace {

std::atomic<bool> everythingAbandoned = false;

QSize fitted(QSize full, QSize bounding)
{
    if (full.width() <= bounding.width() && full.height() <= bounding.height())
        return full;
    return full.scaled(bounding, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaledToFit(const QImage& image, std::optional<QSize> bounding)
{
    if (!bounding)
        return image;
    const QSize size = fitted(image.size(), *bounding);
    return ImageDownscale::smoothScaled(image, size);
}

QSizeF pointSize(QSize pixels, std::optional<QSizeF> dotsPerInch)
{
    if (!dotsPerInch)
        return QSizeF(pixels);
    return QSizeF(pixels.width() * 72.0 / dotsPerInch->width(), pixels.height() * 72.0 / dotsPerInch->height());
}

// An ISO base media file whose brands name a HEIF image (HEIC, AVIF and the generic ones).
bool isHeif(const QByteArray& head)
{
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return false;
    static const QByteArrayList brands{"heic", "heix", "heim", "heis", "hevc", "hevx",
                                       "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
    const qsizetype boxSize = std::min<qsizetype>(qFromBigEndian<quint32>(head.constData()), head.size());
    if (brands.contains(head.mid(8, 4)))
        return true;
    // The compatible brands follow the major brand and its version.
    for (qsizetype offset = 16; offset + 4 <= boxSize; offset += 4)
        if (brands.contains(head.mid(offset, 4)))
            return true;
    return false;
}

// This Qt scales 1-bit images into noise (a 1-bit palette or greyscale PNG): once decoded they get
// 32-bit pixels, which scale and draw as they should. The larger image stays within the decode
// limit, as the decode itself does; none when it would not.
QImage withWholeBytePixels(const QImage& image)
{
    if (image.depth() >= 8)
        return image;
    if (qint64(image.width()) * image.height() * 4 > ImageLoader::allocationLimitBytes())
        return QImage();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Whether the reader decodes this image at a reduced size itself, as faithfully as at full size and
// without the full image: JPEG does. Others are decoded whole and scaled down afterwards, by
// ImageDownscale (Qt's readers scale with Qt's shared thread pool).
bool scalesFaithfully(const QImageReader& reader) { return reader.format() == "jpeg"; }

// Whether the size the reader's header declares would decode past Qt's allocation limit.
bool declaresMoreThanTheLimit(QImageReader& reader)
{
    const QSize size = reader.size();
    const int limit = QImageReader::allocationLimit();
    if (!size.isValid() || limit <= 0)
        return false;
    const QImage::Format format = reader.imageFormat();
    // Images of fewer bits a pixel are given 32 once decoded.
    const qint64 declaredBits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bitsPerPixel = declaredBits < 8 ? 32 : declaredBits;
    const qint64 bytesPerLine = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    // Qt compares whole megabytes with its limit.
    return ((bytesPerLine * size.height()) >> 20) > limit;
}

std::optional<LoadedImage> readWithQt(QFile& file, std::optional<QSize> bounding)
{
    QImageReader reader(&file);
    // The content decides, not the name: a text file called .png is no image.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize stored = reader.size();
    const bool transposed = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize oriented = transposed ? stored.transposed() : stored;
    if (bounding && stored.isValid() && scalesFaithfully(reader)) {
        // The reader scales before it turns the image upright.
        const QSize target = fitted(oriented, *bounding);
        if (target != oriented)
            reader.setScaledSize(transposed ? target.transposed() : target);
    }
    QImage image = withWholeBytePixels(reader.read());
    if (image.isNull())
        return std::nullopt;
    const QSize fullPixels = stored.isValid() ? oriented : image.size();
    image = scaledToFit(image, bounding);

    std::optional<QSizeF> dotsPerInch = ImageResolution::declaredDotsPerInch(file);
    if (dotsPerInch && transposed)
        dotsPerInch = dotsPerInch->transposed();
    return LoadedImage{image, pointSize(fullPixels, dotsPerInch)};
}

std::optional<LoadedImage> read(const QString& path, std::optional<QSize> bounding,
                                const ImageLoader::AbandonCheck& shouldAbandon)
{
    if (everythingAbandoned)
        return std::nullopt;
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return std::nullopt;
    const QByteArray head = file->peek(256);
    if (head.isEmpty())
        return std::nullopt;

    const bool isPdf = head.startsWith("%PDF-");
    if (!isPdf && !isHeif(head))
        return readWithQt(*file, bounding);

    const QDeadlineTimer deadline(ImageLoader::renderBudgetMilliseconds);
    ImageDecodeRequest request;
    request.boundingPixels = bounding;
    request.allocationLimitBytes = ImageLoader::allocationLimitBytes();
    request.shouldAbandon = [&shouldAbandon, deadline] {
        return everythingAbandoned || deadline.hasExpired() || (shouldAbandon && shouldAbandon());
    };
    std::optional<LoadedImage> loaded;
    if (isPdf) {
        loaded = PdfPageRendering::render(*file, bounding, request.pixelLimit(), request.shouldAbandon);
    } else if (ImageDecoderPlugin* decoder = ImageDecoderPlugins::decoder(ImageDecoderPlugins::Format::heif)) {
        loaded = decoder->decode(*file, request);
    }
    if (!loaded || loaded->image.isNull() || request.abandoned())
        return std::nullopt;
    return loaded;
}

} // namespace

namespace ImageLoader {

std::optional<LoadedImage> load(const QString& path, const AbandonCheck& shouldAbandon)
{
    return read(path, std::nullopt, shouldAbandon);
}

std::optional<LoadedImage> loadFitting(const QString& path, QSize boundingPixels, const AbandonCheck& shouldAbandon)
{
    if (boundingPixels.width() <= 0 || boundingPixels.height() <= 0)
        return std::nullopt;
    return read(path, boundingPixels, shouldAbandon);
}

void applyDecodeLimit() { QImageReader::setAllocationLimit(decodeLimitMegabytes); }

void prepareDecoders()
{
    QImage sample(8, 8, QImage::Format_ARGB32);
    sample.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sample.save(&buffer, "PNG");
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    // As a file is read.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.read();
}

qint64 allocationLimitBytes()
{
    const int megabytes = QImageReader::allocationLimit();
    // 0 switches Qt's own limit off; the decoders here keep the application's limit then.
    return qint64(megabytes > 0 ? megabytes : decodeLimitMegabytes) * 1024 * 1024;
}

bool exceedsAllocationLimit(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return false;
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && declaresMoreThanTheLimit(reader);
}

std::optional<QByteArray> formatByHeader(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return std::nullopt;
    const QByteArray head = file->peek(256);
    if (head.isEmpty())
        return std::nullopt;
    // Rendered or decoded by a helper or a plugin, which only a decode tells more of.
    if (head.startsWith("%PDF-"))
        return QByteArrayLiteral("pdf");
    if (isHeif(head))
        return QByteArrayLiteral("heif");
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;
    // A reader that knows the size from the header and cannot read it has a signature before a
    // broken header.
    if (reader.supportsOption(QImageIOHandler::Size) && !reader.size().isValid())
        return std::nullopt;
    if (declaresMoreThanTheLimit(reader))
        return std::nullopt;
    return reader.format();
}

void abandonAll() { everythingAbandoned = true; }

} // namespace ImageLoader
