#pragma once

#include "UserDefaults.h"

namespace AppDefaults {

// The one user-defaults object of the application: the release-test suite when one is
// configured, else the standard defaults.
UserDefaults current();

} // namespace AppDefaults
