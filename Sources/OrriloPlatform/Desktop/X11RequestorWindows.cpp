#include "OrriloPlatform/Desktop/X11RequestorWindows.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <cstdlib>

bool X11RequestorWindows::hold(xcb_window_t window)
{
    if (const auto found = m_held.find(window); found != m_held.end()) {
        ++found->pastes;
        return true;
    }
    xcb_connection_t* c = X11Connection::connection();
    if (!c || window == XCB_NONE)
        return false;
    // This client's own selection on the window: what it must leave as it found it.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return false;
    Held held;
    held.before = attributes->your_event_mask;
    std::free(attributes);
    held.during = held.before;
    // The root window is never destroyed, and its structure changes are the screens' own business.
    if (window != X11Connection::rootWindow())
        held.during |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (held.during != held.before) {
        // A window destroyed since the question answers with an error, and no notice of its end.
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &held.during));
        if (error) {
            std::free(error);
            return false;
        }
    }
    held.pastes = 1;
    m_held.insert(window, held);
    return true;
}

void X11RequestorWindows::release(xcb_window_t window)
{
    const auto found = m_held.find(window);
    if (found == m_held.end() || --found->pastes > 0)
        return;
    const Held held = *found;
    m_held.erase(found);
    xcb_connection_t* c = X11Connection::connection();
    if (!c || held.during == held.before)
        return;
    // The window may be gone already, its notice still on the way: that error is no news.
    xcb_discard_reply(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &held.before).sequence);
    xcb_flush(c);
}

void X11RequestorWindows::forget(xcb_window_t window) { m_held.remove(window); }
