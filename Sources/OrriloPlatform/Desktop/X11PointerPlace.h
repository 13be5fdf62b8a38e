#pragma once

#include <QPoint>
#include <optional>
#include <xcb/xcb.h>

// Where the pointer is, as the X server knows it on the application's connection.
namespace X11PointerPlace {

struct Place
{
    // In device pixels on the root window.
    QPoint position;
    // The top-level window the pointer is in, by stacking order: a window manager's frame, or a
    // window of its own where there is no frame. None over the bare root.
    xcb_window_t topLevel = XCB_NONE;
};

// None without X11, or where the pointer is on another screen.
std::optional<Place> query();

// Whether the window is that top-level window or lies inside it (a window in its manager's frame).
bool liesIn(xcb_window_t window, xcb_window_t topLevel);

} // namespace X11PointerPlace
