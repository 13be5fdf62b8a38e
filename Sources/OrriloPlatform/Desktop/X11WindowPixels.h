#pragma once

#include <QImage>
#include <QSize>
#include <xcb/xcb.h>

// What a window of the application's X connection shows, read in one request. Only where the
// server keeps the window's pixels as 32-bit xRGB, as the 24- and 32-bit colour screens of today
// do; null otherwise (the caller reads through Qt then), without X11, or when the window cannot
// be read at that size.
namespace X11WindowPixels {

QImage read(xcb_window_t window, QSize size);

} // namespace X11WindowPixels
