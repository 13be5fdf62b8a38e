/*
 * Both writes are checked requests whose replies are discarded, so an error for a vanished window
 * is dropped instead of arriving as an event.
 */
#include "OrriloPlatform/Desktop/X11SelectionWrites.h"

namespace X11SelectionWrites {

void writeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                   const char* data, size_t length)
{
    // Items count format-sized units: 12 bytes at format 32 are 3 items.
    const uint32_t items = uint32_t(length / (format / 8));
    // The window may be gone: that error is no news.
    xcb_discard_reply(
        c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, type, format, items, data).sequence);
    xcb_flush(c);
}

void answer(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    // xcb_send_event takes a full 32-byte event, so the union pads the notify and zeroes the rest.
    union
    {
        xcb_selection_notify_event_t notify;
        char bytes[32];
    } answer{};
    answer.notify.response_type = XCB_SELECTION_NOTIFY;
    answer.notify.time = request.time;
    answer.notify.requestor = request.requestor;
    answer.notify.selection = request.selection;
    answer.notify.target = request.target;
    answer.notify.property = property;
    // An empty mask sends the event to the client that created the requestor window.
    xcb_discard_reply(
        c, xcb_send_event_checked(c, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, answer.bytes).sequence);
    xcb_flush(c);
}

} // namespace X11SelectionWrites
