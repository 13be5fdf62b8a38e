#pragma once

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

// The time of the user's latest key press, click or drop that reached the application, as the X
// server dated it. A window opened in answer to such an action asks for the keyboard with it, as
// window managers expect of a request the user made.
namespace UserActionTime {

void note(xcb_timestamp_t time);
// A key or button pressed: its time, and one more press.
void notePress(xcb_timestamp_t time);
// None before the user's first action.
std::optional<xcb_timestamp_t> latest();
// How many keys and buttons the user has pressed so far: whether the user did something between
// two moments, where the release of a key pressed before does not count.
uint64_t pressCount();

} // namespace UserActionTime
