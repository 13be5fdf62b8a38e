#pragma once

#include <chrono>
#include <functional>
#include <xcb/xcb.h>

// Waiting for one X event while the application goes on handling the others: Qt keeps serving the
// clipboard, for example, while a clipboard manager reads it.
namespace X11EventWait {

// Runs the GUI thread's events (but the user's input, which waits) until an X event that `match`
// accepts has been handled, or until `limit` has passed; whether it came. `match` sees each event
// before Qt does. Returns at once, false, without X11.
bool until(const std::function<bool(const xcb_generic_event_t& event)>& match, std::chrono::milliseconds limit);

} // namespace X11EventWait
