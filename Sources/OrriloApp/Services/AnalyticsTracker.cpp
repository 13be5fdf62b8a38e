#include "Services/AnalyticsTracker.h"

#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/ISO8601.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "Utilities/ProductIdentifiers.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QStringList>
#include <QTimer>

namespace {

// A post gives up after 10 s without progress, and after 12 s in all.
constexpr int requestTimeoutMilliseconds = 10000;
constexpr int resourceTimeoutMilliseconds = 12000;
constexpr int stopWaitMilliseconds = 500;

void log(const QString& message)
{
    SystemLog::log(ProductIdentifiers::analyticsLogSubsystem(), QStringLiteral("analytics"), message);
}

// "/api/app/event" at the root of the base URL's host, whatever path the base carries.
std::optional<QUrl> endpoint(const QUrl& apiBaseURL)
{
    const QUrl url = apiBaseURL.resolved(QUrl(QStringLiteral("/api/app/event")));
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Why a post was aborted: its time-out, or an answer longer than the tracker keeps.
const char* const abortReasonProperty = "orrilo.abortReason";

void report(QNetworkReply* reply, const QString& event)
{
    // An aborted post failed, whatever status its answer began with.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        const QString reason = reply->property(abortReasonProperty).toString();
        log(QStringLiteral("Failed to send analytics event %1: %2")
                .arg(event, reason.isEmpty() ? QStringLiteral("The request timed out.") : reason));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299)
            log(QStringLiteral("Analytics event rejected by backend: ") + event);
        return;
    }
    log(QStringLiteral("Failed to send analytics event %1: %2").arg(event, reply->errorString()));
}

} // namespace

AnalyticsTracker::AnalyticsTracker(BackendConfiguration::Destination destination, QString appVersion,
                                   std::function<QString()> installationIdentifier)
    : m_destination(std::move(destination)), m_appVersion(std::move(appVersion)),
      m_installationIdentifier(std::move(installationIdentifier)),
      m_queue(std::make_unique<DispatchQueue>(ProductIdentifiers::releaseBundleIdentifierPrefix()
                                              + QStringLiteral(".analytics")))
{
    m_queue->sync([this] { m_network = new QNetworkAccessManager; });
}

AnalyticsTracker::~AnalyticsTracker() { stopPosting(); }

QString AnalyticsTracker::logLine(AnalyticsEventName event, const QMap<QString, QString>& metadata)
{
    if (metadata.isEmpty())
        return QStringLiteral("Tracked event: ") + toRawValue(event);
    QStringList pairs;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) // QMap iterates in key order
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return QStringLiteral("Tracked event: %1 [%2]").arg(toRawValue(event), pairs.join(QStringLiteral(", ")));
}

void AnalyticsTracker::track(AnalyticsEventName event, const QMap<QString, QString>& metadata)
{
    log(logLine(event, metadata));

    const QUrl& base = m_destination.apiBaseURL;
    if (const auto& ignored = m_destination.ignoredEnvironmentValue; ignored && !m_hasNamedIgnoredBase.exchange(true))
        log(QStringLiteral("Ignoring ORRILO_API_BASE_URL \"%1\": %2; posting to %3")
                .arg(ignored->value, ignored->reason, base.toString()));
    const auto url = endpoint(base);
    if (!url) {
        log(QStringLiteral("Unable to resolve analytics endpoint."));
        return;
    }
    AnalyticsPayload payload;
    payload.event = toRawValue(event);
    payload.appVersion = m_appVersion;
    payload.metadata = metadata;
    payload.occurredAt = ISO8601::format(QDateTime::currentDateTimeUtc());
    // The installation identifier is read on the queue: a slow keychain never holds up the caller.
    m_queue->async([this, payload = std::move(payload), url = *url]() mutable { send(std::move(payload), url); });
}

void AnalyticsTracker::send(AnalyticsPayload payload, const QUrl& url)
{
    if (!m_network || m_stopped)
        return;
    payload.installationId = m_installationIdentifier();
    // Reading the identifier may have waited for the keychain while the application quit.
    if (m_stopped)
        return;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(requestTimeoutMilliseconds);
    QNetworkReply* reply = m_network->post(request, payload.encoded());
    // Only the status matters: the body is dropped as it arrives, and never kept beyond the bound.
    reply->setReadBufferSize(maximumResponseBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        const qint64 received = reply->property("orrilo.bodyBytes").toLongLong() + reply->skip(reply->bytesAvailable());
        reply->setProperty("orrilo.bodyBytes", received);
        if (received > maximumResponseBytes) {
            reply->setProperty(abortReasonProperty,
                               QStringLiteral("The answer was longer than %1 bytes.").arg(maximumResponseBytes));
            reply->abort();
        }
    });
    QTimer::singleShot(resourceTimeoutMilliseconds, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, event = payload.event] {
        reply->deleteLater();
        report(reply, event);
    });
}

void AnalyticsTracker::stopPosting()
{
    m_stopped = true;
    // The queue may be stuck in a keychain call: wait a moment for it, never for long, so quitting
    // stays quick. Once stopped, the queue never touches the network again.
    auto done = std::make_shared<QSemaphore>();
    m_queue->async([this, done] {
        delete m_network;
        m_network = nullptr;
        done->release();
    });
    done->tryAcquire(1, stopWaitMilliseconds);
}
