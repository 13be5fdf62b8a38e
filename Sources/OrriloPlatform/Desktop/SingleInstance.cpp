#include "OrriloPlatform/Desktop/SingleInstance.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>

namespace {

// Long enough for a holder that is busy starting up; a hung one is not waited for longer.
constexpr int activationTimeoutMilliseconds = 10000;
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

} // namespace

SingleInstance::SingleInstance(QString serviceName, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_serviceName(std::move(serviceName)), m_bus(std::move(bus))
{
}

SingleInstance::~SingleInstance()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(objectPathFor(m_serviceName));
    m_bus.unregisterService(m_serviceName);
}

QString SingleInstance::nameFor(const QString& applicationIdentifier, const QString& configurationFolder)
{
    // Bus name elements hold letters, digits, "_" and "-", and none starts with a digit.
    QStringList elements;
    const auto allowed = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'
               || c == u'-';
    };
    for (QString element : applicationIdentifier.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        for (QChar& c : element)
            if (!allowed(c))
                c = u'_';
        if (element.at(0).isDigit())
            element.prepend(QLatin1Char('_'));
        elements.append(element);
    }
    while (elements.size() < 2)
        elements.append(QStringLiteral("Application"));
    const QByteArray folder = QDir::cleanPath(QDir(configurationFolder).absolutePath()).toUtf8();
    elements.append(
        QStringLiteral("u")
        + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16)));
    return elements.join(QLatin1Char('.'));
}

QString SingleInstance::objectPathFor(const QString& serviceName)
{
    QString path = QLatin1Char('/') + serviceName;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool SingleInstance::registerName()
{
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!bus)
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

SingleInstance::Claim SingleInstance::claim()
{
    QDBusConnectionInterface* bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus)
        return Claim::alone;
    // The object first: a later launch that finds the name can call it at once.
    const QString path = objectPathFor(m_serviceName);
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots)) {
        SystemLog::log(QStringLiteral("Failed to export the application object: ") + m_bus.lastError().message());
        return Claim::alone;
    }
    // A holder that has just ended may still hold the name until the bus notices: the call to it
    // then fails, the name goes, and the next try takes it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (registerName()) {
            m_registered = true;
            return Claim::first;
        }
        const QDBusReply<QString> holder = bus->serviceOwner(m_serviceName);
        if (!holder.isValid())
            continue;
        QDBusMessage activate =
            QDBusMessage::createMethodCall(holder.value(), path, applicationInterface, QStringLiteral("Activate"));
        activate << QVariantMap();
        const QDBusMessage reply = m_bus.call(activate, QDBus::Block, activationTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            m_bus.unregisterObject(path);
            return Claim::handedOver;
        }
        // A holder that hangs still holds the session's place: this launch does not run beside it.
        const QDBusReply<QString> stillHolding = bus->serviceOwner(m_serviceName);
        if (stillHolding.isValid() && stillHolding.value() == holder.value()) {
            SystemLog::log(QStringLiteral("Failed to hand over to the running application: ") + reply.errorMessage());
            m_bus.unregisterObject(path);
            return Claim::handedOver;
        }
    }
    m_bus.unregisterObject(path);
    return Claim::alone;
}

void SingleInstance::Activate(const QVariantMap&) { emit activationRequested(); }
