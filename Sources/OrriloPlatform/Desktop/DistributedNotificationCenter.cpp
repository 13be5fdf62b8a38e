#include "OrriloPlatform/Desktop/DistributedNotificationCenter.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMutexLocker>

#include <algorithm>
#include <unistd.h>

namespace {

const QString postSignature = QStringLiteral("sa{sv}");

// D-Bus containers arrive as QDBusArgument and variants as QDBusVariant: hand out plain values
// (QString, numbers, QVariantList, QVariantMap) instead.
QVariant plainValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plainValue(value.value<QDBusVariant>().variant());
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;

    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QVariant key = plainValue(argument.asVariant());
            const QVariant entry = plainValue(argument.asVariant());
            argument.endMapEntry();
            map.insert(key.toString(), entry);
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd())
            list.append(plainValue(argument.asVariant()));
        argument.endArray();
        return list;
    }
    case QDBusArgument::StructureType: {
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields.append(plainValue(argument.asVariant()));
        argument.endStructure();
        return fields;
    }
    default:
        return plainValue(argument.asVariant());
    }
}

// Where the bus can still name the sender's user, it must be ours. A sender that has already left
// the bus cannot be looked up; the bus admits only our user anyway.
bool isFromSameUser(const QDBusMessage& message)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || message.service().isEmpty())
        return true;
    const QDBusReply<uint> user = bus->serviceUid(message.service());
    return !user.isValid() || user.value() == uint(::getuid());
}

} // namespace

QString DistributedNotificationCenter::objectPath() { return QStringLiteral("/DistributedNotificationCenter"); }

QString DistributedNotificationCenter::interfaceName()
{
    return QStringLiteral("app.orrilo.DistributedNotificationCenter");
}

QString DistributedNotificationCenter::memberName() { return QStringLiteral("Post"); }

DistributedNotificationCenter::DistributedNotificationCenter() = default;

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter()
{
    // Never destroyed: the bus may still hold its connection when static objects go away.
    static DistributedNotificationCenter* const center = [] {
        auto* created = new DistributedNotificationCenter;
        if (QCoreApplication* application = QCoreApplication::instance())
            created->moveToThread(application->thread());
        return created;
    }();
    return *center;
}

quint64 DistributedNotificationCenter::addObserver(const QString& name, Handler handler)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 0;
    {
        QMutexLocker lock(&m_connectionMutex);
        if (!m_connected) {
            m_connected = bus.connect(QString(), objectPath(), interfaceName(), memberName(), this,
                                      SLOT(handlePost(QDBusMessage)));
            if (!m_connected) {
                SystemLog::log(QStringLiteral("Failed to observe distributed notifications: ")
                               + bus.lastError().message());
                return 0;
            }
        }
    }
    QMutexLocker lock(&m_mutex);
    const quint64 token = ++m_lastToken;
    m_observers.insert(token, Observer{name, std::move(handler)});
    return token;
}

void DistributedNotificationCenter::removeObserver(quint64 token)
{
    QMutexLocker lock(&m_mutex);
    m_observers.remove(token);
}

bool DistributedNotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), interfaceName(), memberName());
    signal << name << userInfo;
    if (!bus.send(signal)) {
        SystemLog::log(
            QStringLiteral("Failed to post distributed notification %1: %2").arg(name, bus.lastError().message()));
        return false;
    }
    // The bus handles one connection's messages in order: once it has answered a later call, it
    // has taken the signal, even if this process ends right away.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        SystemLog::log(
            QStringLiteral("Failed to post distributed notification %1: %2").arg(name, reply.errorMessage()));
        return false;
    }
    return true;
}

void DistributedNotificationCenter::handlePost(const QDBusMessage& message)
{
    if (message.signature() != postSignature)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2)
        return;
    const QString name = arguments.at(0).toString();

    QList<quint64> tokens;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_observers.cbegin(); it != m_observers.cend(); ++it) {
            if (it->name == name)
                tokens.append(it.key());
        }
    }
    if (tokens.isEmpty() || !isFromSameUser(message))
        return;
    // Registration order.
    std::sort(tokens.begin(), tokens.end());

    const QVariantMap userInfo = plainValue(arguments.at(1)).toMap();
    for (const quint64 token : std::as_const(tokens)) {
        Handler handler;
        {
            // A handler may remove observers, its own or later ones.
            QMutexLocker lock(&m_mutex);
            const auto it = m_observers.constFind(token);
            if (it == m_observers.cend())
                continue;
            handler = it->handler;
        }
        if (handler)
            handler(name, userInfo);
    }
}
