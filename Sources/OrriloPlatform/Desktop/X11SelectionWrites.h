#pragma once

#include <cstddef>
#include <xcb/xcb.h>

// The two writes of a selection's owner, on any connection and with plain xcb: the data into the
// asker's property, and the answer that tells it where to look. A window gone meanwhile is no
// error. Each is flushed as it is made.
namespace X11SelectionWrites {

// Replaces the property with `length` bytes of `data`, as items of `format` bits.
void writeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                   const char* data, size_t length);
// Tells the asker that `property` of its window holds the answer, or (XCB_ATOM_NONE) that it gets
// none.
void answer(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property);

} // namespace X11SelectionWrites
