#include "TestPictures.h"

#include <QBuffer>
#include <QImage>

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

} // namespace TestPictures
