#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers each the same
// way. It runs on the thread that made it, so a test lets it work by spinning the event loop
// (QTest::qWaitFor, or the waits below).
class RecordingHttpServer
{
public:
    enum class Answer { ok, serverError, none, okWithEndlessBody };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    // ok answers 200, serverError 500, none keeps the connection open without an answer,
    // okWithEndlessBody answers 200 and then sends a body that never ends.
    explicit RecordingHttpServer(Answer answer = Answer::ok);
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString baseURL() const;
    void setAnswer(Answer answer) { m_answer = answer; }

    QList<Request> requests() const { return m_requests; }
    bool waitForRequests(qsizetype count, int timeoutMilliseconds = 15000) const;

    // A loopback port that nothing listens on: connections to it are refused.
    static quint16 refusedPort();

private:
    void readFrom(QTcpSocket* socket);
    void streamEndlessly(QTcpSocket* socket);

    Answer m_answer;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    // Last, so it and its sockets go first.
    QTcpServer m_server;
};
