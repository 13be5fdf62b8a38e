#include "Services/AnalyticsTracker.h"

#include "OrriloPlatform/Network/HttpPosting.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/ISO8601.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "Utilities/ProductIdentifiers.h"

#include <QDateTime>
#include <QSemaphore>
#include <QStringList>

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

void report(const HttpPostClient::Outcome& outcome, const QString& event)
{
    if (outcome.aborted) {
        log(QStringLiteral("Failed to send analytics event %1: %2")
                .arg(event,
                     outcome.abortReason.isEmpty() ? QStringLiteral("The request timed out.") : outcome.abortReason));
        return;
    }
    if (outcome.status) {
        if (*outcome.status < 200 || *outcome.status > 299)
            log(QStringLiteral("Analytics event rejected by backend: ") + event);
        return;
    }
    log(QStringLiteral("Failed to send analytics event %1: %2").arg(event, outcome.error));
}

} // namespace

AnalyticsTracker::AnalyticsTracker(BackendConfiguration::Destination destination, QString appVersion,
                                   std::function<QString()> installationIdentifier)
    : m_destination(std::move(destination)), m_appVersion(std::move(appVersion)),
      m_installationIdentifier(std::move(installationIdentifier)),
      m_queue(std::make_unique<DispatchQueue>(ProductIdentifiers::releaseBundleIdentifierPrefix()
                                              + QStringLiteral(".analytics")))
{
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

void AnalyticsTracker::holdPosts(int maximumMilliseconds)
{
    releasePosts();
    m_postGate = std::make_shared<QSemaphore>();
    // The queue itself waits: whatever is tracked meanwhile is posted after, in order.
    m_queue->async([gate = m_postGate, maximumMilliseconds] { gate->tryAcquire(1, maximumMilliseconds); });
}

void AnalyticsTracker::releasePosts()
{
    if (const std::shared_ptr<QSemaphore> gate = std::exchange(m_postGate, nullptr))
        gate->release();
}

void AnalyticsTracker::send(AnalyticsPayload payload, const QUrl& url)
{
    if (m_stopped)
        return;
    // Qt Network loads with the first post, on this queue, never at the application's start.
    if (!m_networkAttempted) {
        m_networkAttempted = true;
        m_network = HttpPosting::makeClient();
    }
    if (!m_network)
        return;
    payload.installationId = m_installationIdentifier();
    // Reading the identifier may have waited for the keychain while the application quit.
    if (m_stopped)
        return;

    HttpPostClient::Limits limits;
    limits.stallMilliseconds = requestTimeoutMilliseconds;
    limits.totalMilliseconds = resourceTimeoutMilliseconds;
    limits.maximumResponseBytes = maximumResponseBytes;
    m_network->post(url, QByteArrayLiteral("application/json"), payload.encoded(), limits,
                    [event = payload.event](const HttpPostClient::Outcome& outcome) { report(outcome, event); });
}

void AnalyticsTracker::stopPosting()
{
    m_stopped = true;
    releasePosts();
    // The queue may be stuck in a keychain call: wait a moment for it, never for long, so quitting
    // stays quick. Once stopped, the queue never touches the network again.
    auto done = std::make_shared<QSemaphore>();
    m_queue->async([this, done] {
        m_network.reset();
        // Not made after the stop.
        m_networkAttempted = true;
        done->release();
    });
    done->tryAcquire(1, stopWaitMilliseconds);
}
