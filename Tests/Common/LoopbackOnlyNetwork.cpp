/*
 * Installs an application-wide proxy factory that Qt asks for each connection. Loopback hosts get
 * no proxy. Any other host is noted in a mutex-guarded list and pointed at an HTTP proxy on a
 * closed local port. attempts() reads that list and takeAttempts() empties it.
 */
#include "LoopbackOnlyNetwork.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkProxyFactory>

namespace LoopbackOnlyNetwork {
namespace {

// Nothing listens on the discard port here, and no test server takes a port below 1024.
constexpr quint16 closedLoopbackPort = 9;

QMutex mutex;
QList<QUrl> noted;

bool isLoopback(const QString& host)
{
    const QHostAddress address(host);
    // A host name that is not an IP literal parses to a null address, which is not loopback, so
    // localhost is the only name that passes.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback();
}

class Factory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.url().isEmpty() ? query.peerHostName() : query.url().host();
        if (isLoopback(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        {
            QMutexLocker lock(&mutex);
            noted.append(query.url().isEmpty() ? QUrl(QStringLiteral("tcp://%1:%2").arg(host).arg(query.peerPort()))
                                               : query.url());
        }
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), closedLoopbackPort)};
    }
};

} // namespace

void install()
{
    // Takes ownership.
    QNetworkProxyFactory::setApplicationProxyFactory(new Factory);
}

QList<QUrl> attempts()
{
    QMutexLocker lock(&mutex);
    return noted;
}

QList<QUrl> takeAttempts()
{
    QMutexLocker lock(&mutex);
    return std::exchange(noted, {});
}

} // namespace LoopbackOnlyNetwork
