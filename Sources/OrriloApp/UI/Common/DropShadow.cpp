/*
 * Draws a blurred shadow of a path. It fills the shape into an 8-bit alpha mask at the device's
 * pixel ratio, blurs the mask with three box passes, tints the colour through the mask and draws
 * the result at the offset. The blur works in place, every row first, then every column.
 */
#include "UI/Common/DropShadow.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal then one vertical box blur of the alpha channel.
void boxBlurAlpha(QImage& image, int radius)
{
    // A radius below 1 leaves the image unchanged.
    if (radius < 1)
        return;
    const int width = image.width(), height = image.height();
    std::vector<int> line(std::max(width, height));
    // A running window sum: each output is the integer mean of 2·radius+1 neighbours, with indices
    // past either end clamped to the edge pixel. Results wait in the buffer, because the sum still
    // reads unblurred values behind the current pixel.
    auto blurLine = [&](auto read, auto write, int length) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += read(std::clamp(i, 0, length - 1));
        for (int i = 0; i < length; ++i) {
            line[i] = sum / (2 * radius + 1);
            sum += read(std::min(i + radius + 1, length - 1)) - read(std::max(i - radius, 0));
        }
        for (int i = 0; i < length; ++i)
            write(i, line[i]);
    };
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        // In the Alpha8 mask each pixel is one byte, so row[x] is pixel x's alpha.
        blurLine([row](int x) { return int(row[x]); }, [row](int x, int value) { row[x] = uchar(value); }, width);
    }
    for (int x = 0; x < width; ++x) {
        blurLine([&image, x](int y) { return int(image.scanLine(y)[x]); },
                 [&image, x](int y, int value) { image.scanLine(y)[x] = uchar(value); }, height);
    }
}

} // namespace

namespace DropShadow {

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset)
{
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The margin of twice the radius leaves room for the blurred falloff around the shape.
    const qreal margin = std::ceil(radius * 2);
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    if (area.isEmpty())
        return;
    // The mask is in device pixels: a 50 by 30 area at ratio 2 becomes 100 by 60.
    QImage mask(QSize(qCeil(area.width() * scale), qCeil(area.height() * scale)), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(scale, scale);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }
    // Three box passes come close to a Gaussian of the given radius.
    const int pass = std::max(1, qRound(radius * scale / 2));
    // A radius of 6 at ratio 2 gives a box radius of 6 for each pass.
    for (int i = 0; i < 3; ++i)
        boxBlurAlpha(mask, pass);

    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    {
        QPainter tint(&shadow);
        // DestinationIn keeps the colour only where the mask has alpha, scaled by it.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, mask);
    }
    // With the ratio set, drawImage places the image in logical units, matching the area.
    shadow.setDevicePixelRatio(scale);
    painter.drawImage(area.topLeft() + offset, shadow);
}

} // namespace DropShadow
