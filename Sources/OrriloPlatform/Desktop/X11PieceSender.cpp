#include "OrriloPlatform/Desktop/X11PieceSender.h"

#include "OrriloPlatform/Desktop/X11SelectionWrites.h"

#include <algorithm>
#include <optional>

namespace {

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

} // namespace

X11PieceSender::X11PieceSender(xcb_connection_t* connection, xcb_atom_t incr, Ended ended)
    : m_connection(connection), m_incr(incr), m_ended(std::move(ended))
{
}

X11PieceSender::~X11PieceSender()
{
    while (!m_transfers.isEmpty())
        erase(m_transfers.size() - 1, std::nullopt);
}

void X11PieceSender::begin(quint64 id, xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, Bytes bytes)
{
    if (!bytes)
        return;
    // Heard before the announcement lands, so that no delete of it goes unheard.
    hear(requestor);
    Transfer transfer;
    transfer.id = id;
    transfer.requestor = requestor;
    transfer.property = property;
    transfer.type = type;
    transfer.bytes = std::move(bytes);
    transfer.sinceLastPiece.start();
    m_transfers.append(std::move(transfer));
    // The announcement carries a lower bound of the size, which the whole size is.
    const uint32_t size = uint32_t(std::min<qsizetype>(m_transfers.last().bytes->size(), UINT32_MAX));
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_incr, 32, 1, &size);
    xcb_flush(m_connection);
}

void X11PieceSender::end(quint64 id)
{
    const auto found = std::find_if(m_transfers.cbegin(), m_transfers.cend(),
                                    [id](const Transfer& transfer) { return transfer.id == id; });
    if (found != m_transfers.cend())
        erase(found - m_transfers.cbegin(), std::nullopt);
}

void X11PieceSender::handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & ~0x80) {
    case 0: {
        // A window gone before it was heard, or before a piece reached it.
        const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
        if (error.error_code == XCB_WINDOW)
            windowGone(error.resource_id);
        return;
    }
    case XCB_DESTROY_NOTIFY:
        windowGone(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        return;
    case XCB_PROPERTY_NOTIFY:
        break;
    default:
        return;
    }
    const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    const auto found = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& transfer) {
        return transfer.requestor == notice.window && transfer.property == notice.atom;
    });
    if (found == m_transfers.end())
        return;
    Transfer& transfer = *found;
    if (notice.state == XCB_PROPERTY_NEW_VALUE) {
        transfer.written = true;
        return;
    }
    // A delete before the value written landed took something else.
    if (!transfer.written)
        return;
    const qsizetype length = std::min(pieceBytes, transfer.bytes->size() - transfer.sent);
    transfer.written = false;
    // The last piece is empty: the asker knows it has everything.
    X11SelectionWrites::writeProperty(m_connection, transfer.requestor, transfer.property, transfer.type, 8,
                                      transfer.bytes->constData() + transfer.sent, size_t(length));
    transfer.sent += length;
    transfer.sinceLastPiece.restart();
    if (length == 0)
        erase(found - m_transfers.begin(), true);
}

void X11PieceSender::dropAbandoned()
{
    for (qsizetype i = m_transfers.size() - 1; i >= 0; --i)
        if (m_transfers[i].sinceLastPiece.hasExpired(abandonedAfterMilliseconds))
            erase(i, false);
}

void X11PieceSender::hear(xcb_window_t window)
{
    if (m_heard[window]++ > 0)
        return;
    // The root window is never destroyed, and its structure changes are no news here.
    const uint32_t mask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | (window == rootOf(m_connection) ? 0 : XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // A window already gone answers with an error, which handle() hears.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

void X11PieceSender::erase(qsizetype index, std::optional<bool> whole)
{
    const Transfer transfer = m_transfers.takeAt(index);
    if (--m_heard[transfer.requestor] == 0) {
        m_heard.remove(transfer.requestor);
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        // The window may be gone meanwhile: that error is no news.
        xcb_discard_reply(
            m_connection,
            xcb_change_window_attributes_checked(m_connection, transfer.requestor, XCB_CW_EVENT_MASK, &none).sequence);
        xcb_flush(m_connection);
    }
    if (whole && m_ended)
        m_ended(transfer.id, *whole);
}

void X11PieceSender::windowGone(xcb_window_t window)
{
    if (!m_heard.contains(window))
        return;
    // Its id may come back for another program's window: nothing of this one is kept.
    m_heard.remove(window);
    for (qsizetype i = m_transfers.size() - 1; i >= 0; --i) {
        if (m_transfers[i].requestor != window)
            continue;
        const quint64 id = m_transfers.takeAt(i).id;
        if (m_ended)
            m_ended(id, false);
    }
}
