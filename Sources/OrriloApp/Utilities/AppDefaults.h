#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"

class OrriloReleaseTestConfiguration;

namespace AppDefaults {

// The one user-defaults object of the application: the release-test suite when one is
// configured, else the standard defaults.
UserDefaults current();
// The same for a given configuration.
UserDefaults of(const OrriloReleaseTestConfiguration& configuration);

} // namespace AppDefaults
