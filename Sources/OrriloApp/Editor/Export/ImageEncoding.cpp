#include "Editor/Export/ImageEncoding.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

namespace ImageEncoding {

namespace {

constexpr double metresPerInch = 0.0254;
constexpr int jpegQuality = 95;
// For PNG, Qt's quality picks zlib's level: 80 gives level 1, which encodes a screenshot about a
// third faster than the default level for files a few percent larger.
constexpr int pngQuality = 80;

} // namespace

std::optional<QByteArray> imageData(const QImage& image, const QString& fileExtension)
{
    if (image.isNull())
        return std::nullopt;
    const QString extension = fileExtension.toLower();
    const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");

    QImage encoded = image;
    const int dotsPerMeter = int(std::lround(72.0 * image.devicePixelRatio() / metresPerInch));
    if (encoded.dotsPerMeterX() != dotsPerMeter || encoded.dotsPerMeterY() != dotsPerMeter) {
        encoded.setDotsPerMeterX(dotsPerMeter);
        encoded.setDotsPerMeterY(dotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
    writer.setQuality(jpeg ? jpegQuality : pngQuality);
    if (!writer.write(encoded) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace ImageEncoding
