/*
 * Reads a StatusNotifierItem's IconPixmap property over D-Bus and turns each (width, height,
 * bytes) entry into an ARGB32 image. The connection overload fetches the property and hands its
 * variant to the second overload, which does the decoding.
 */
#include "StatusNotifierPixmaps.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

QList<QImage> statusNotifierPixmaps(QDBusConnection& connection, const QString& service, const QString& path)
{
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), connection);
    const QDBusReply<QDBusVariant> reply = properties.call(
        QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap"));
    // A failed Get, for example no such service or property, gives an empty list.
    if (!reply.isValid())
        return {};
    return statusNotifierPixmaps(reply.value().variant());
}

QList<QImage> statusNotifierPixmaps(const QVariant& iconPixmap)
{
    QList<QImage> images;
    const QDBusArgument argument = iconPixmap.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        // An entry is skipped unless its bytes are exactly width × height × 4; a 22×22 pixmap must
        // bring 1936 bytes.
        if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* source = reinterpret_cast<const uchar*>(bytes.constData());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, source += 4)
                image.setPixel(x, y, qRgba(source[1], source[2], source[3], source[0]));
        images.append(image);
    }
    argument.endArray();
    return images;
}
