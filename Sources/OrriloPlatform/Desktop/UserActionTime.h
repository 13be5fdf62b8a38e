#pragma once

#include <optional>
#include <xcb/xcb.h>

// The time of the user's latest key press, click or drop that reached the application, as the X
// server dated it. A window opened in answer to such an action asks for the keyboard with it, as
// window managers expect of a request the user made.
namespace UserActionTime {

void note(xcb_timestamp_t time);
// None before the user's first action.
std::optional<xcb_timestamp_t> latest();

} // namespace UserActionTime
