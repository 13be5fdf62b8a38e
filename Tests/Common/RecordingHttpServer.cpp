/*
 * A loopback HTTP server driven by the event loop. Each accepted socket gets a buffer in
 * m_buffers, and readyRead feeds readFrom, which cuts complete requests out of that buffer,
 * appends them to m_requests and replies according to m_answer. waitForRequests spins the event
 * loop until enough requests are recorded. Sockets leave the map when they disconnect and are
 * deleted later; the destructor aborts the ones still open.
 */
#include "RecordingHttpServer.h"

#include <QTcpSocket>
#include <QTest>

RecordingHttpServer::RecordingHttpServer(Answer answer) : m_answer(answer)
{
    // Port 0 lets the system choose a free port, which port() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_buffers.insert(socket, QByteArray());
            // These handlers use m_server as their context object, so they stop with the server,
            // which is destroyed before the other members.
            QObject::connect(socket, &QTcpSocket::readyRead, &m_server, [this, socket] { readFrom(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, &m_server, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

RecordingHttpServer::~RecordingHttpServer()
{
    // keys() returns a copy, so the loop is not disturbed when abort emits disconnected and its
    // handler removes the socket from m_buffers.
    for (QTcpSocket* socket : m_buffers.keys())
        socket->abort();
    m_server.close();
}

QString RecordingHttpServer::baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

bool RecordingHttpServer::waitForRequests(qsizetype count, int timeoutMilliseconds) const
{
    // qWaitFor processes events while it polls, and that is what lets readFrom run on this thread
    // during the wait.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMilliseconds);
}

// Binds a free port, notes its number and releases it, so nothing listens there unless another
// process takes it in between.
quint16 RecordingHttpServer::refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void RecordingHttpServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A connection may carry several requests one after another.
    for (;;) {
        // Only a complete header block is parsed; a partial one stays in the buffer until the next
        // readyRead adds the rest.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0, so a bodyless request needs only its headers.
        // Example: with headerEnd 100 and Content-Length 5, the request counts only once 109 bytes
        // (100 + 4 + 5) are buffered.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);

        // Answer::none writes nothing and leaves the client waiting, while later pipelined
        // requests are still recorded.
        if (m_answer == Answer::ok)
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        else if (m_answer == Answer::serverError)
            socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
        else if (m_answer == Answer::okWithEndlessBody)
            streamEndlessly(socket);
    }
}

void RecordingHttpServer::streamEndlessly(QTcpSocket* socket)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
    // Another chunk each time the last one has gone out, until the client hangs up.
    static const QByteArray chunk(16 * 1024, 'x');
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        // A new chunk is queued only while less than one chunk is pending, so the socket's write
        // buffer stays small instead of growing.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size())
            socket->write(chunk);
    });
    socket->write(chunk);
}
