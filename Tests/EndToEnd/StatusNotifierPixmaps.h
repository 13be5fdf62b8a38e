#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

// The icon pixmaps a StatusNotifierItem offers at `service` and `path`, as its tray reads them
// (ARGB32 in network byte order); none where it answers nothing.
QList<QImage> statusNotifierPixmaps(QDBusConnection& connection, const QString& service, const QString& path);
// The same from the value of an item's IconPixmap property.
QList<QImage> statusNotifierPixmaps(const QVariant& iconPixmap);
