#include "OrriloPlatform/Desktop/ScreenReaderAnnouncement.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace ScreenReaderAnnouncement {

namespace {

// The name Qt's bridge gives its connection to the accessibility bus, and the paths of its
// elements there (by the element's unique id).
const QString bridgeConnection = QStringLiteral("a11y");
const QString elementPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

} // namespace

bool send(QObject* source, const QString& message, Politeness politeness)
{
    if (!source || message.isEmpty() || !QAccessible::isActive())
        return false;
    const QDBusConnection bus(bridgeConnection);
    if (!bus.isConnected())
        return false;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(source);
    if (!element || !element->isValid())
        return false;
    const QString path = elementPathPrefix + QString::number(QAccessible::uniqueId(element));
    QDBusMessage event =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("Announcement"));
    // Every event carries a kind, two numbers, its data and a dictionary of properties.
    event << QString() << int(politeness) << 0 << QVariant::fromValue(QDBusVariant(message)) << QVariantMap();
    return bus.send(event);
}

} // namespace ScreenReaderAnnouncement
