/*
 * Encodes an image into memory as JPEG for jpg or jpeg extensions, in any case, and as PNG
 * otherwise. The output carries a resolution of 72 dots per inch times the device pixel ratio. A
 * null image, a failed write or empty output gives none.
 */
#include "UI/Editor/Export/ImageEncoding.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

namespace ImageEncoding {

namespace {

constexpr double metresPerInch = 0.0254;
constexpr int jpegQuality = 95;

} // namespace

std::optional<QByteArray> imageData(const QImage& image, const QString& fileExtension)
{
    if (image.isNull())
        return std::nullopt;
    const QString extension = fileExtension.toLower();
    const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");

    QImage encoded = image;
    // Converts dots per inch to dots per metre. A pixel ratio of 2 gives 144 / 0.0254 = 5669.29,
    // which rounds to 5669.
    const int dotsPerMeter = int(std::lround(72.0 * image.devicePixelRatio() / metresPerInch));
    // The resolution is written only when either axis differs from the target.
    if (encoded.dotsPerMeterX() != dotsPerMeter || encoded.dotsPerMeterY() != dotsPerMeter) {
        encoded.setDotsPerMeterX(dotsPerMeter);
        encoded.setDotsPerMeterY(dotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
    if (jpeg)
        writer.setQuality(jpegQuality);
    if (!writer.write(encoded) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace ImageEncoding
