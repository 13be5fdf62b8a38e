/*
 * Hands property writes and selection answers to a dispatch queue that owns a second X connection,
 * so they run in call order off the GUI thread; without that connection each call goes straight to
 * the application's connection. Queued work is followed by draining the connection's events to the
 * handler that setEventHandler() builds on the queue's thread, where a socket notifier also drains
 * them as they arrive.
 */
#include "OrriloPlatform/Desktop/X11PropertyWriter.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11SelectionWrites.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>

X11PropertyWriter::X11PropertyWriter()
{
    // A second connection is opened only where the application itself runs on X11.
    if (!X11Connection::connection())
        return;
    // A null display name means the one DISPLAY names; xcb returns a connection object even when
    // it fails, and that object must still be disconnected.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_queue = std::make_unique<DispatchQueue>(QStringLiteral("Orrilo clipboard writer"));
}

X11PropertyWriter::~X11PropertyWriter()
{
    // The notifier and handler belong to the queue's thread and are torn down there, before the
    // queue stops.
    if (m_queue)
        m_queue->sync([this] {
            delete m_notifier;
            m_notifier = nullptr;
            m_handler = nullptr;
        });
    // The queue's last writes end first.
    m_queue.reset();
    // Disconnecting only after the queue has drained, since queued work still uses this
    // connection.
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11PropertyWriter::writeOn(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                uint8_t format, const char* data, qsizetype length)
{
    X11SelectionWrites::writeProperty(c, window, property, type, format, data, size_t(length));
}

void X11PropertyWriter::write(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, Bytes bytes,
                              qsizetype offset, qsizetype length)
{
    if (!bytes)
        return;
    // A negative length means the rest from offset: 10 bytes from offset 4 gives 6.
    if (length < 0)
        length = bytes->size() - offset;
    if (!m_queue) {
        if (xcb_connection_t* c = X11Connection::connection())
            writeOn(c, window, property, type, format, bytes->constData() + offset, length);
        return;
    }
    // The lambda holds the shared bytes, so they stay alive until the queued write has run.
    perform([window, property, type, format, bytes = std::move(bytes), offset, length](xcb_connection_t* c) {
        writeOn(c, window, property, type, format, bytes->constData() + offset, length);
    });
}

void X11PropertyWriter::answer(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    if (!m_queue) {
        if (xcb_connection_t* c = X11Connection::connection())
            X11Connection::answerSelectionRequestOn(c, request, property);
        return;
    }
    perform(
        [request, property](xcb_connection_t* c) { X11Connection::answerSelectionRequestOn(c, request, property); });
}

void X11PropertyWriter::afterWrites(std::function<void()> done)
{
    if (!m_queue) {
        // Writes on the application's connection were already flushed, so there is nothing to wait
        // for.
        done();
        return;
    }
    // Each write and answer is flushed as it is made.
    perform([done = std::move(done)](xcb_connection_t*) {
        // Queued to the application object, so done runs on its thread rather than the writer's.
        QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
    });
}

void X11PropertyWriter::perform(std::function<void(xcb_connection_t*)> work)
{
    if (!m_queue)
        return;
    m_queue->async([this, work = std::move(work)] {
        work(m_connection);
        // Waiting on the server (to write a large piece) may have read events in: the socket no
        // longer tells of them.
        dispatchEvents();
    });
}

void X11PropertyWriter::setEventHandler(std::function<EventHandler(xcb_connection_t*, QObject*)> make)
{
    if (!m_queue)
        return;
    m_queue->async([this, make = std::move(make)] {
        m_handler = make(m_connection, m_queue->context());
        // Parented to the queue's context object, so it lives and fires on the writer's thread.
        m_notifier =
            new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, m_queue->context());
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_queue->context(), [this] { dispatchEvents(); });
    });
}

void X11PropertyWriter::dispatchEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if (m_handler)
            m_handler(*event);
        std::free(event);
    }
}
