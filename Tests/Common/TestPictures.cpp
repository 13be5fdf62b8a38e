/*
 * Makes PNG test images in memory: a single colour, full noise, or a plain background with noise
 * over its top-left quarter. The noise comes from a QRandomGenerator seeded by the caller, so the
 * same seed gives the same pixels.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>

namespace TestPictures {

QByteArray solidPng(QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

// Fills the rectangle of the image with noise, every pixel a colour of its own.
void fillWithNoise(QImage& image, const QRect& area, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Writes directly into the scan line, starting at the area's left column; RGB32 stores one
        // quint32 per pixel.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y)) + area.left();
        random.fillRange(line, area.width());
        // Sets the top byte to 0xFF, the opaque alpha that RGB32 expects.
        for (int x = 0; x < area.width(); ++x)
            line[x] |= 0xFF000000u;
    }
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray noisePng(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    fillWithNoise(image, image.rect(), seed);
    return pngOf(image);
}

QByteArray screenshotPng(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(58, 92, 140));
    // size / 2 halves both sides: 3840×2160 gives noise over 1920×1080, starting at the origin.
    fillWithNoise(image, QRect(QPoint(0, 0), size / 2), seed);
    return pngOf(image);
}

} // namespace TestPictures
