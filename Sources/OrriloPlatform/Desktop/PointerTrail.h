#pragma once

#include <xcb/xcb.h>

// Where the application's windows last saw the pointer, from the X server's own pointer events
// (motion, presses, releases, entries and exits over any window of the application) in the order
// the server sent them. For a window the pointer entered it tells whether the pointer moved there
// or stayed where it was while the windows changed around it: a window in front closed or moved
// away, the window appeared under it, or a window manager's pointer grab ended. Follows from the
// first call of follow() on, on the GUI thread; knows nothing without X11.
namespace PointerTrail {

// Starts following the pointer's events; later calls do nothing.
void follow();

// Whether the pointer's latest entry into that window of the application came with the pointer
// moving; true when the trail has not seen it enter.
bool enteredByMoving(xcb_window_t window);

// Whether the pointer now rests where the application's windows last saw it: it has not moved
// since. False when they have seen nothing of it yet, or without X11.
bool restsWhereLastSeen();

} // namespace PointerTrail
