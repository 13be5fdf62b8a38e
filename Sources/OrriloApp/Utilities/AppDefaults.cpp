/*
 * Returns the configuration's defaults suite when it provides one, else the standard defaults;
 * current() applies this to the current configuration.
 */
#include "Utilities/AppDefaults.h"

#include "OrriloSupport/OrriloReleaseTestConfiguration.h"

namespace AppDefaults {

UserDefaults current() { return of(OrriloReleaseTestConfiguration::current()); }

UserDefaults of(const OrriloReleaseTestConfiguration& configuration)
{
    if (auto suite = configuration.userDefaults())
        return *suite;
    return UserDefaults::standard();
}

} // namespace AppDefaults
