/*
 * Both checks report permission as granted at once; the user is never asked.
 */
#include "ScreenCapturePermission.h"

namespace ScreenCapturePermission {

bool preflight() { return true; }

bool request() { return true; }

} // namespace ScreenCapturePermission
