/*
 * Box-averages 32-bit images by a whole factor on the calling thread, then lets Qt smooth-scale
 * what remains. smoothScaled picks the largest factor that keeps both sides at or above the
 * target. It passes the reduced image to QImage::scaled only when that image is not already the
 * target size.
 */
#include "OrriloPlatform/Imaging/ImageDownscale.h"

#include <QColorSpace>

#include <algorithm>
#include <vector>

namespace {

// Formats whose scan lines read directly as QRgb words; any other format is returned unchanged.
bool isAveraged(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

namespace ImageDownscale {

QImage averagedDown(const QImage& image, int factor)
{
    if (factor < 2 || image.isNull() || !isAveraged(image.format()))
        return image;
    const int width = image.width();
    const int height = image.height();
    // Ceiling division: 10 pixels at factor 4 give 3 output columns, the last averaging only 2
    // pixels.
    const int outWidth = (width + factor - 1) / factor;
    const int outHeight = (height + factor - 1) / factor;
    const bool opaque = image.format() == QImage::Format_RGB32;
    // Straight ARGB32 is premultiplied per pixel before summing, so colour is alpha weighted. The
    // result is premultiplied unless the input was opaque.
    const bool premultiply = image.format() == QImage::Format_ARGB32;
    QImage reduced(outWidth, outHeight, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (reduced.isNull())
        return image;
    reduced.setColorSpace(image.colorSpace());
    // Sums of a block row's channels, column by column: 64 bits hold any block of a picture Qt
    // can decode.
    std::vector<quint64> sums(size_t(outWidth) * 4);
    for (int outY = 0; outY < outHeight; ++outY) {
        // One sums buffer serves every output row, so it is cleared first.
        std::fill(sums.begin(), sums.end(), 0);
        const int top = outY * factor;
        const int bottom = std::min(height, top + factor);
        for (int y = top; y < bottom; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int outX = 0; outX < outWidth; ++outX) {
                const int end = std::min(width, (outX + 1) * factor);
                // A block's row fits 32 bits: a factor is at most the square root of what Qt decodes.
                quint32 alpha = 0, red = 0, green = 0, blue = 0;
                for (int x = outX * factor; x < end; ++x) {
                    const QRgb pixel = premultiply ? qPremultiply(line[x]) : line[x];
                    alpha += qAlpha(pixel);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
                quint64* sum = &sums[size_t(outX) * 4];
                sum[0] += alpha;
                sum[1] += red;
                sum[2] += green;
                sum[3] += blue;
            }
        }
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(outY));
        const quint64 rows = quint64(bottom - top);
        for (int outX = 0; outX < outWidth; ++outX) {
            // Counts the pixels actually in the block, fewer along the right and bottom edges. The
            // last column of 10 pixels at factor 4, over 4 rows, counts 4 * 2 = 8.
            const quint64 count = rows * quint64(std::min(width, (outX + 1) * factor) - outX * factor);
            const quint64* sum = &sums[size_t(outX) * 4];
            // Adding count / 2 rounds to nearest: 1021 over 8 gives 128 rather than 127.
            const auto mean = [count](quint64 total) { return int((total + count / 2) / count); };
            out[outX] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), opaque ? 255 : mean(sum[0]));
        }
    }
    return reduced;
}

QImage smoothScaled(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty() || image.size() == size)
        return image;
    // Example: 4000 x 3000 to 900 x 900 gives min(4, 3) = 3. Qt then scales the resulting 1334 x
    // 1000 image.
    const int factor = std::min(image.width() / size.width(), image.height() / size.height());
    const QImage reduced = factor >= 2 ? averagedDown(image, factor) : image;
    return reduced.size() == size ? reduced : reduced.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ImageDownscale
