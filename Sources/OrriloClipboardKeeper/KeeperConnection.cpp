/*
 * Opens the X connection, creates an input-only window, and asks XFixes for changes of CLIPBOARD's
 * owner. next() is the one event pump: it passes each event through note(), so owner changes are
 * counted whatever the caller is waiting for. serverTime() obtains a server timestamp from an
 * empty property append and the PropertyNotify it causes. A failed connect leaves the window and
 * atoms at None, and ended() reports it.
 */
#include "KeeperConnection.h"

#include <poll.h>
#include <xcb/xfixes.h>

KeeperConnection::KeeperConnection()
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be checked
    // on that object.
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An unmapped 1x1 input-only window needs no visual; PROPERTY_CHANGE makes the server report
    // changes to its properties, which serverTime() and the piece readers wait for.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // A name another program can tell it by.
    static const char name[] = "orrilo-clipboard-keeper";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof name - 1, name);
    m_clipboard = atom("CLIPBOARD");
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes requires a version query before its other requests; its reply is not otherwise
        // used.
        free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        // Extension events are numbered from first_event, so this is the code the selection
        // notices will carry.
        m_selectionNotice = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        // Without XFixes m_selectionNotice stays 0 and no change is counted, so takenSince() is
        // false for any count of zero or more.
        xcb_xfixes_select_selection_input(m_connection, m_window, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    // The requests above are buffered; the flush sends them before the first wait.
    xcb_flush(m_connection);
}

KeeperConnection::~KeeperConnection() { xcb_disconnect(m_connection); }

bool KeeperConnection::ended() const { return xcb_connection_has_error(m_connection) != 0; }

xcb_atom_t KeeperConnection::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

KeeperConnection::Event KeeperConnection::next(Clock::time_point deadline)
{
    while (!ended()) {
        // Queued events are taken first without blocking; poll() runs only when none is queued.
        if (Event event{xcb_poll_for_event(m_connection)}) {
            note(*event);
            return event;
        }
        // Rounding up makes a deadline 0.2 ms away wait 1 ms instead of returning while time is
        // left.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return nullptr;
        // poll() waits at most a minute per pass, and its result is not used: the loop checks the
        // connection and the queue again either way.
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::min<long long>(left.count(), 60000)));
    }
    return nullptr;
}

xcb_window_t KeeperConnection::owner()
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    free(reply);
    return owner;
}

std::optional<xcb_timestamp_t> KeeperConnection::serverTime()
{
    const xcb_atom_t property = atom("_ORRILO_KEEPER_TIME");
    // Appending zero bytes leaves the value unchanged but still produces a PropertyNotify carrying
    // the server's current time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    // Other events met meanwhile are dropped after note() has counted them; a lost connection or
    // 10 s without the notice gives none.
    while (Event event = next(deadline)) {
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notice->window == m_window && notice->atom == property)
            return notice->time;
    }
    return std::nullopt;
}

void KeeperConnection::note(const xcb_generic_event_t& event)
{
    // Only XFixes selection notices count; 0 means the extension was not found.
    if (m_selectionNotice == 0 || (event.response_type & ~0x80) != m_selectionNotice)
        return;
    const auto& notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notice.selection != m_clipboard)
        return;
    ++m_ownerChanges;
    // Every notice raises the count, but only one with an owner marks a take. With the count at 3,
    // an owner going (4) and then another program copying (5), takenSince(3) is true and
    // takenSince(5) is false.
    if (notice.owner != XCB_NONE)
        m_lastTakenAt = m_ownerChanges;
}
