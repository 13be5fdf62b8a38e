#include "Utilities/AppDefaults.h"

#include "OrriloReleaseTestConfiguration.h"

namespace AppDefaults {

UserDefaults current()
{
    if (auto suite = OrriloReleaseTestConfiguration::current().userDefaults())
        return *suite;
    return UserDefaults::standard();
}

} // namespace AppDefaults
