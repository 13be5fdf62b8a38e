/*
 * Draws a soft shadow for a rounded rectangle in four stages: the shape is painted into an 8-bit
 * alpha mask, the mask is blurred, the result is tinted into a premultiplied ARGB image, and that
 * image is drawn behind the shape. paint builds a cache key from every input that changes the
 * pixels (size, corner radius, blur radius, colour and device pixel ratio) and calls render only
 * when the key is missing. The offset is not in the key because it only moves where the finished
 * image lands. blur runs three box passes along rows, transposes, runs three more along the former
 * columns, then transposes back.
 */
#include "UI/Onboarding/SoftShadow.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace SoftShadow {
namespace {

// One pass of a box blur of width 2 * half + 1 over each row of an 8-bit alpha image, in place.
void boxBlurRows(QImage& image, int half)
{
    // Each row is copied first so the sliding sum reads unblurred values while line is overwritten
    // in place.
    const int width = image.width();
    std::vector<uchar> row(static_cast<size_t>(width));
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        std::copy(line, line + width, row.begin());
        // Pixels beyond either end of the row count as 0, so the blur fades toward the image
        // border. The sum starts as the window centred on x = 0; for example, half = 2 sums
        // row[0..2].
        int sum = 0;
        for (int x = -half; x <= half; ++x)
            sum += (x >= 0 && x < width) ? row[size_t(x)] : 0;
        const int window = 2 * half + 1;
        for (int x = 0; x < width; ++x) {
            line[x] = uchar(sum / window);
            const int leaving = x - half;
            const int entering = x + half + 1;
            // Slides the window one pixel right: it adds the pixel entering at x + half + 1 and
            // drops the one leaving at x - half, each counted as 0 when off the row.
            sum += (entering < width ? row[size_t(entering)] : 0) - (leaving >= 0 ? row[size_t(leaving)] : 0);
        }
    }
}

// Swaps rows and columns so the row blur can also be used for columns.
QImage transposed(const QImage& image)
{
    QImage result(image.height(), image.width(), QImage::Format_Alpha8);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            result.scanLine(x)[y] = line[x];
    }
    return result;
}

// Three box passes per direction approximate the Gaussian.
void blur(QImage& alpha, qreal sigma)
{
    // Below a deviation of half a pixel the mask is left sharp.
    if (sigma < 0.5)
        return;
    // Sigma 4 gives qRound(3.76) = 4, a 9-pixel window per pass. The floor of 1 ensures each pass
    // blurs.
    const int half = std::max(1, qRound(sigma * 0.94));
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(alpha, half);
    alpha = transposed(alpha);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(alpha, half);
    alpha = transposed(alpha);
}

QImage render(QSizeF size, qreal cornerRadius, const QColor& color, qreal radius, qreal scale, int margin)
{
    // Covers the shape plus the margin on every side, in device pixels. A 100 by 50 shape with
    // margin 16 at scale 2 gives 264 by 164.
    const QSize pixels((QSizeF(size.width() + 2 * margin, size.height() + 2 * margin) * scale).toSize());
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin), size), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    // The blur works in device pixels, so the deviation radius / 2 is multiplied by scale.
    blur(alpha, radius / 2 * scale);

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgb();
    const int colorAlpha = color.alpha();
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* source = alpha.constScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Premultiplied: a mask value of 255 with colour alpha 64 gives a = 64, and a red
            // channel of 255 becomes 255 * 64 / 255 = 64.
            const int a = source[x] * colorAlpha / 255;
            target[x] = qRgba(qRed(base) * a / 255, qGreen(base) * a / 255, qBlue(base) * a / 255, a);
        }
    }
    // With the ratio set, drawImage maps the image back to the shape's logical size plus margins.
    shadow.setDevicePixelRatio(scale);
    return shadow;
}

} // namespace

void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, const QColor& color, qreal radius,
           QPointF offset)
{
    // A transparent colour or an empty shape draws nothing and leaves the cache untouched.
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    // Holds up to 64 images at the default cost of 1 each. It owns every image once inserted and
    // drops the least recently used.
    static QCache<QString, QImage> cache(64);
    const qreal scale = painter.device() ? std::max<qreal>(1, painter.device()->devicePixelRatioF()) : 1;
    // Gives the blur room to spread beyond the shape: radius 10 gives 16 pixels per side.
    const int margin = qCeil(radius * 1.5) + 1;
    const QString key = QStringLiteral("%1x%2 r%3 b%4 c%5 s%6")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(cornerRadius)
                            .arg(radius)
                            .arg(color.rgba(), 0, 16)
                            .arg(scale);
    QImage* image = cache.object(key);
    if (!image) {
        image = new QImage(render(shape.size(), cornerRadius, color, radius, scale, margin));
        cache.insert(key, image);
    }
    // Shifts the image up and left by the margin so the shape inside it lands on shape plus
    // offset.
    painter.drawImage(shape.topLeft() + offset - QPointF(margin, margin), *image);
}

} // namespace SoftShadow
