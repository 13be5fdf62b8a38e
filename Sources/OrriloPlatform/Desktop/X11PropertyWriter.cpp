#include "OrriloPlatform/Desktop/X11PropertyWriter.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <cstdlib>

namespace {

void writeOn(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
             const char* data, qsizetype length)
{
    const uint32_t items = uint32_t(length / (format / 8));
    // The window may be gone: that error is no news.
    xcb_discard_reply(
        c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, type, format, items, data).sequence);
    xcb_flush(c);
}

} // namespace

X11PropertyWriter::X11PropertyWriter()
{
    if (!X11Connection::connection())
        return;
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
    // The queue's last writes end first.
    m_queue.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11PropertyWriter::write(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, Bytes bytes,
                              qsizetype offset, qsizetype length)
{
    if (!bytes)
        return;
    if (length < 0)
        length = bytes->size() - offset;
    if (!m_queue) {
        if (xcb_connection_t* c = X11Connection::connection())
            writeOn(c, window, property, type, format, bytes->constData() + offset, length);
        return;
    }
    m_queue->async([c = m_connection, window, property, type, format, bytes = std::move(bytes), offset, length] {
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
    m_queue->async(
        [c = m_connection, request, property] { X11Connection::answerSelectionRequestOn(c, request, property); });
}
