/*
 * Implements HttpPostClient with one QNetworkAccessManager per client. Each post throws the
 * answer's body away as it arrives, and aborts once the body passes the byte limit or the total
 * time runs out. On finish, the reply becomes an Outcome through outcomeOf() and is then deleted.
 */
#include "OrriloPlatform/Network/HttpPostPlugin/HttpPostPlugin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Why a post was aborted: its time-out, or an answer longer than the client keeps.
const char* const abortReasonProperty = "orrilo.abortReason";
// Running count of the body bytes thrown away so far, kept on the reply itself.
const char* const bodyBytesProperty = "orrilo.bodyBytes";

HttpPostClient::Outcome outcomeOf(QNetworkReply* reply)
{
    HttpPostClient::Outcome outcome;
    // An aborted post failed, whatever status its answer began with.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        outcome.aborted = true;
        outcome.abortReason = reply->property(abortReasonProperty).toString();
        return outcome;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error answer still counts as a status: a 404 answer gives status 404, not an error
    // text.
    if (status.isValid())
        outcome.status = status.toInt();
    else
        outcome.error = reply->errorString();
    return outcome;
}

class NetworkPostClient : public HttpPostClient
{
public:
    void post(const QUrl& url, const QByteArray& contentType, const QByteArray& body, const Limits& limits,
              std::function<void(const Outcome&)> finished) override
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setTransferTimeout(limits.stallMilliseconds);
        QNetworkReply* reply = m_network.post(request, body);
        // Only the status matters: the body is dropped as it arrives, and never kept beyond the bound.
        reply->setReadBufferSize(limits.maximumResponseBytes);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maximum = limits.maximumResponseBytes] {
            // With a limit of 65536, chunks of 40000 and then 30000 bytes add up to 70000 and
            // abort the reply.
            const qint64 received =
                reply->property(bodyBytesProperty).toLongLong() + reply->skip(reply->bytesAvailable());
            reply->setProperty(bodyBytesProperty, received);
            if (received > maximum) {
                reply->setProperty(abortReasonProperty,
                                   QStringLiteral("The answer was longer than %1 bytes.").arg(maximum));
                reply->abort();
            }
        });
        QTimer::singleShot(limits.totalMilliseconds, reply, [reply] { reply->abort(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finished = std::move(finished)] {
            // deleteLater defers the deletion, so outcomeOf() can still read the reply in the
            // callback.
            reply->deleteLater();
            finished(outcomeOf(reply));
        });
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

std::unique_ptr<HttpPostClient> HttpPostPlugin::makeClient() { return std::make_unique<NetworkPostClient>(); }
