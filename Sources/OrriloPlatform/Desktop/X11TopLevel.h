#pragma once

#include <xcb/xcb.h>

// The top-level windows of the screen: the root's children, a window manager's frames among them.
namespace X11TopLevel {

// Whether the window is that top-level window or lies inside it (a window in its manager's frame).
// False without X11 or for none.
bool contains(xcb_window_t topLevel, xcb_window_t window);

} // namespace X11TopLevel
