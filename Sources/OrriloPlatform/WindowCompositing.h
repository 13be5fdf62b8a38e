#pragma once

// Whether the desktop composes windows, so that a window's transparent pixels show what lies
// behind it and the desktop draws window shadows. On X11 that is a compositing manager owning the
// screen's _NET_WM_CM_S<n> selection; without one, transparent pixels show black and a rounded
// window needs a shape. Platforms without X11 (Wayland through its own plugin, offscreen) compose.
// GUI thread only.
namespace WindowCompositing {

bool isActive();

} // namespace WindowCompositing
