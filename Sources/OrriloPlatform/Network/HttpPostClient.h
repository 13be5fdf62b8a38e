#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

// Posts over HTTP and HTTPS. Qt Network, and the Kerberos, proxy and TLS libraries it brings, live
// in the bundle's plugin (HttpPosting), loaded at the first post, so they stay out of the
// application's start.
class HttpPostClient
{
public:
    struct Limits
    {
        // Given up after this long without progress, and after `totalMilliseconds` in all.
        int stallMilliseconds = 10000;
        int totalMilliseconds = 12000;
        // An answer longer than this is cut off; its body is read and dropped as it comes.
        qint64 maximumResponseBytes = 64 * 1024;
    };

    struct Outcome
    {
        // The answer's status, when one came and the post was not aborted.
        std::optional<int> status;
        bool aborted = false;
        // Why it was aborted: empty when it timed out.
        QString abortReason;
        // Why it failed, when no answer came.
        QString error;
    };

    virtual ~HttpPostClient() = default;
    // Posts `body` from the calling thread, which runs an event loop and made this client; `finished`
    // is called there once.
    virtual void post(const QUrl& url, const QByteArray& contentType, const QByteArray& body, const Limits& limits,
                      std::function<void(const Outcome&)> finished) = 0;
};

// The plugin's entry: a client for the calling thread.
class HttpPostClientFactory
{
public:
    virtual ~HttpPostClientFactory() = default;
    virtual std::unique_ptr<HttpPostClient> makeClient() = 0;
};

#define HttpPostClientFactory_iid "app.orrilo.HttpPostClientFactory/1.0"
Q_DECLARE_INTERFACE(HttpPostClientFactory, HttpPostClientFactory_iid)
