/*
 * Stands in for the desktop portal on a given bus. The FakeDesktopPortal object is registered
 * under the portal's service name and path and carries two adaptors. The Settings adaptor answers
 * Read from appearanceSettings, and setAppearanceSetting can announce changes. The Screenshot
 * adaptor records each request's options, takes the next queued response code, and answers shortly
 * after with a Response signal on the request path that names pictureFile on success.
 */
#include "FakeDesktopPortal.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");

} // namespace

class PortalSettingsAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    PortalSettingsAdaptor(FakeDesktopPortal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}

public slots:
    // Older portals wrap the value in one more variant; the reader must cope with that.
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message)
    {
        // A group other than appearance, or a key that was never set, gets a NotFound error.
        // Marking the reply as delayed keeps Qt from also sending the empty return value as a
        // reply.
        if (group != appearanceNamespace || !m_portal->appearanceSettings.contains(key)) {
            message.setDelayedReply(true);
            m_portal->connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                               QStringLiteral("Requested setting not found")));
            return {};
        }
        // The value is wrapped twice, so the caller receives a variant that holds a variant that
        // holds the uint.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_portal->appearanceSettings.value(key))));
    }

signals:
    // setAppearanceSetting sends this signal as a message it builds itself rather than by emitting
    // it.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    FakeDesktopPortal* m_portal;
};

class PortalScreenshotAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    PortalScreenshotAdaptor(FakeDesktopPortal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& message)
    {
        m_portal->screenshotRequests.append(options);
        // The sender's unique name becomes part of the path, for example ":1.42" becomes "1_42".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        // Without a handle_token, a random 32-hex-digit id is used.
        const QString token =
            options.value(QStringLiteral("handle_token"), QUuid::createUuid().toString(QUuid::Id128)).toString();
        const QString requestPath = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        // Queued codes are used in order. With an empty queue the code is 0, the only code whose
        // answer carries a uri.
        const uint response = m_portal->screenshotResponses.isEmpty() ? 0 : m_portal->screenshotResponses.takeFirst();
        const QString picture = m_portal->pictureFile;
        // The lambda captures copies and the portal instead of the adaptor. The portal is the
        // timer's context, so deleting the portal drops a pending answer.
        FakeDesktopPortal* portal = m_portal;
        // The answer comes later, as from a dialog.
        QTimer::singleShot(50, portal, [portal, requestPath, response, picture] {
            QDBusMessage signal = QDBusMessage::createSignal(
                requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            QVariantMap results;
            if (response == 0)
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(picture).toString());
            signal << response << results;
            portal->connection.send(signal);
        });
        return QDBusObjectPath(requestPath);
    }

private:
    FakeDesktopPortal* m_portal;
};

FakeDesktopPortal::FakeDesktopPortal(const QString& busAddress)
    : connection(
        QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-portal-") + QUuid::createUuid().toString()))
{
    // The adaptors are children of the portal and are deleted with it.
    new PortalSettingsAdaptor(this);
    new PortalScreenshotAdaptor(this);
    // This stays false when the bus could not be reached, the object path could not be registered,
    // or the service name could not be taken.
    m_registered = connection.isConnected() && connection.registerObject(portalPath, this)
                   && connection.registerService(portalService);
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    connection.unregisterService(portalService);
    connection.unregisterObject(portalPath);
    // Disconnecting by the connection's own unique name closes only this fake's connection.
    QDBusConnection::disconnectFromBus(connection.name());
}

void FakeDesktopPortal::setAppearanceSetting(const QString& key, uint value, bool announce)
{
    // With announce false, only the values later Reads return change.
    appearanceSettings.insert(key, value);
    if (!announce)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    // The signal wraps the value once, unlike Read's double wrapping.
    signal << appearanceNamespace << key << QVariant::fromValue(QDBusVariant(value));
    connection.send(signal);
}

#include "FakeDesktopPortal.moc"
