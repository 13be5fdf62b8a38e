/*
 * Serves the watcher side of the StatusNotifierItem protocol for tests on a private bus
 * connection. The constructor attaches an adaptor that exports the watcher's properties,
 * registration slots and signals, then registers the object and the well-known name. Registered
 * items are kept in `items` and dropped again when a service watcher sees their bus name leave.
 * activate and itemProperty go the other way: they make blocking calls into an item's own object
 * to click it or to read one of its properties.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QUuid>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

// Its property getters read the owning watcher's fields on each call, so a change to `items` or
// `hostRegistered` shows in the next property read.
class StatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcherAdaptor(FakeStatusNotifierWatcher* watcher)
        : QDBusAbstractAdaptor(watcher), m_watcher(watcher)
    {
        // Relays the parent's signals that have a matching signature, so emits from
        // FakeStatusNotifierWatcher go out on the bus as this interface's signals.
        setAutoRelaySignals(true);
    }

    QStringList registeredItems() const { return m_watcher->items; }
    bool isHostRegistered() const { return m_watcher->hostRegistered; }
    int protocolVersion() const { return 0; }

public slots:
    // Qt D-Bus fills the trailing QDBusMessage with the incoming call, and that parameter is left
    // out of the bus signature, so the method still takes one string on the bus.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item may name its object path instead of its bus name.
        m_watcher->registerItem(service.startsWith(QLatin1Char('/')) ? message.service() : service);
    }
    // Accepted and ignored; hostRegistered changes only through setHostRegistered.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    FakeStatusNotifierWatcher* m_watcher;
};

// The connection name gets a fresh UUID, so several watchers in one process each open their own
// connection instead of sharing one by name.
FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const QString& busAddress)
    : connection(
        QDBusConnection::connectToBus(busAddress, QStringLiteral("notifier-watcher-") + QUuid::createUuid().toString()))
{
    new StatusNotifierWatcherAdaptor(this);
    // Created with no service, so it reacts only to the names that registerItem adds one by one.
    m_itemNames = new QDBusServiceWatcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_itemNames, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
        if (items.removeAll(service) > 0)
            emit StatusNotifierItemUnregistered(service);
        // Stops watching the name once it has left, so the same name registering again is watched
        // afresh by registerItem.
        m_itemNames->removeWatchedService(service);
    });
    // Both steps must succeed; isRegistered reports false if the object path or the name could not
    // be taken on that bus.
    m_registered = connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this)
                   && connection.registerService(watcherService);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    // Gives up the watcher's name, then closes the connection by the unique name it was opened
    // under.
    connection.unregisterService(watcherService);
    QDBusConnection::disconnectFromBus(connection.name());
}

void FakeStatusNotifierWatcher::setHostRegistered(bool registered)
{
    // The flag is stored before the signal is emitted, so a client that reads
    // IsStatusNotifierHostRegistered when the signal arrives sees the new value.
    hostRegistered = registered;
    if (registered)
        emit StatusNotifierHostRegistered();
    else
        emit StatusNotifierHostUnregistered();
}

void FakeStatusNotifierWatcher::registerItem(const QString& service)
{
    // A repeated registration of one name is ignored, so `items` holds no duplicates and the
    // signal fires once per name.
    if (items.contains(service))
        return;
    items.append(service);
    m_itemNames->addWatchedService(service);
    emit StatusNotifierItemRegistered(service);
}

bool FakeStatusNotifierWatcher::activate(const QString& item, QPoint position) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    call << position.x() << position.y();
    // Blocks for up to 3000 ms while still processing events (BlockWithGui), so an item served
    // from this thread's event loop can answer. An error reply or a timeout gives false.
    return connection.call(call, QDBus::BlockWithGui, 3000).type() == QDBusMessage::ReplyMessage;
}

QVariant FakeStatusNotifierWatcher::itemProperty(const QString& item, const QString& name) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.kde.StatusNotifierItem") << name;
    // The call goes through org.freedesktop.DBus.Properties.Get with the same 3000 ms
    // event-processing wait.
    const QDBusMessage reply = connection.call(call, QDBus::BlockWithGui, 3000);
    // An error reply, a timeout or an empty reply gives an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // The property arrives wrapped in a D-Bus variant, which is unwrapped to the plain value.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

#include "FakeStatusNotifierWatcher.moc"
