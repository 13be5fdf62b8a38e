/*
 * Under X11 screen capture needs no grant, so both calls answer true.
 */
#include "OrriloPlatform/Desktop/ScreenCapturePermission.h"

namespace ScreenCapturePermission {

bool preflight() { return true; }

bool request() { return true; }

} // namespace ScreenCapturePermission
