#pragma once

#include "Models/AnalyticsEventName.h"
#include "Services/AnalyticsPayload.h"
#include "Services/BackendConfiguration.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class DispatchQueue;
class HttpPostClient;
class QSemaphore;

// The one way to report a usage event: one log line, then a JSON post to the analytics backend.
// track() returns at once and may be called from any thread; the posts run on the tracker's own
// queue, and their failures only reach the log. An answer's body is read and dropped as it comes,
// and a post whose answer runs longer than maximumResponseBytes is aborted.
class AnalyticsTracker
{
public:
    // Posts to the destination's backend as the given application version, with the identifier the
    // function gives; the function is called on the posting queue. A passed-over environment value
    // the destination names is logged once, at the first event.
    AnalyticsTracker(BackendConfiguration::Destination destination, QString appVersion,
                     std::function<QString()> installationIdentifier);
    ~AnalyticsTracker();
    AnalyticsTracker(const AnalyticsTracker&) = delete;
    AnalyticsTracker& operator=(const AnalyticsTracker&) = delete;

    static constexpr qint64 maximumResponseBytes = 64 * 1024;

    // The application's tracker, made by the application at its first call with the identifier
    // given then; it lives until the process ends and stops posting when the application object
    // goes away.
    static AnalyticsTracker& shared(std::function<QString()> installationIdentifier);

    void track(AnalyticsEventName event, const QMap<QString, QString>& metadata = {});

    // Posts (and the network and keychain they load) wait until released, for at most the given
    // time: the application's launch keeps the processor for its tray icon. Events are still logged
    // at once. Called on the thread that made the tracker.
    void holdPosts(int maximumMilliseconds);
    void releasePosts();

    // "Tracked event: <name>" or "Tracked event: <name> [k=v, k=v]" with the keys sorted.
    static QString logLine(AnalyticsEventName event, const QMap<QString, QString>& metadata);

private:
    void send(AnalyticsPayload payload, const QUrl& endpoint);

public:
    // Drops the posts still in flight and sends no more; the destructor does it too.
    void stopPosting();

private:
    const BackendConfiguration::Destination m_destination;
    const QString m_appVersion;
    std::function<QString()> m_installationIdentifier;
    std::unique_ptr<DispatchQueue> m_queue;
    // Lives on m_queue, made at the first post; gone once posting has stopped.
    std::unique_ptr<HttpPostClient> m_network;
    bool m_networkAttempted = false;
    std::shared_ptr<QSemaphore> m_postGate;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_hasNamedIgnoredBase = false;
};
