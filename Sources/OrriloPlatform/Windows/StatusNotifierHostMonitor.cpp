#include "OrriloPlatform/Windows/StatusNotifierHostMonitor.h"

#include "OrriloPlatform/Windows/StatusNotifierItem.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <array>

namespace {

// The one question asked while waiting, at start: a watcher that does not answer in this time
// counts as no tray.
constexpr int startupTimeoutMilliseconds = 500;

constexpr std::array hostSignals{"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};

QDBusMessage hostRegisteredQuery()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(StatusNotifierItem::watcherService), QString::fromLatin1(StatusNotifierItem::watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(StatusNotifierItem::watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    return call;
}

bool answerIsTrue(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant value = reply.arguments().constFirst();
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toBool();
}

} // namespace

StatusNotifierHostMonitor::StatusNotifierHostMonitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return;
    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    m_serviceWatcher = new QDBusServiceWatcher(watcher, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                followHostSignalsOf(newOwner);
                setState(newOwner, false);
                if (!newOwner.isEmpty())
                    readHostRegistered();
            });

    // At start the answer decides where the item first shows: asked while waiting, briefly.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(watcher);
    if (!owner.isValid())
        return;
    followHostSignalsOf(owner.value());
    const QDBusMessage reply = m_bus.call(hostRegisteredQuery(), QDBus::Block, startupTimeoutMilliseconds);
    m_watcherOwner = owner.value();
    m_hostRegistered = answerIsTrue(reply);
}

void StatusNotifierHostMonitor::followHostSignalsOf(const QString& owner)
{
    if (owner == m_signalSender)
        return;
    // Heard from the watcher's unique name: only the watcher itself is listened to, and the bus is
    // asked nothing to connect (a well-known name would be looked up at every connection).
    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    const QString path = QString::fromLatin1(StatusNotifierItem::watcherPath);
    for (const char* signal : hostSignals) {
        if (!m_signalSender.isEmpty())
            m_bus.disconnect(m_signalSender, path, watcher, QString::fromLatin1(signal), this, SLOT(onHostsChanged()));
        if (!owner.isEmpty())
            m_bus.connect(owner, path, watcher, QString::fromLatin1(signal), this, SLOT(onHostsChanged()));
    }
    m_signalSender = owner;
}

void StatusNotifierHostMonitor::onHostsChanged() { readHostRegistered(); }

void StatusNotifierHostMonitor::readHostRegistered()
{
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(hostRegisteredQuery()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // The owner may have gone while the question was on its way.
        if (!m_watcherOwner.isEmpty())
            setState(m_watcherOwner, answerIsTrue(reply));
    });
}

void StatusNotifierHostMonitor::setState(const QString& owner, bool hostRegistered)
{
    if (owner == m_watcherOwner && hostRegistered == m_hostRegistered)
        return;
    m_watcherOwner = owner;
    m_hostRegistered = hostRegistered;
    emit changed();
}
