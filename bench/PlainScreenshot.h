#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// The PNG file of a 1440 x 900 screenshot of one colour, as a screenshot tool writes it.
inline QByteArray plainScreenshot(const QColor& color)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
