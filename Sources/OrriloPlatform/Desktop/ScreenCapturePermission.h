#pragma once

// Whether the application may capture the screen. An X11 session needs no grant.
namespace ScreenCapturePermission {

bool preflight();
bool request();

} // namespace ScreenCapturePermission
