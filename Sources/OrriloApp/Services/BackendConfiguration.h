#pragma once

#include "OrriloPlatform/Storage/MainBundle.h"

#include <QString>
#include <QUrl>
#include <optional>

// The base URL of the analytics backend.
namespace BackendConfiguration {

// ORRILO_API_BASE_URL when it is set to something that is not blank but is passed over, with the
// reason.
struct IgnoredValue
{
    QString value;
    QString reason;

    bool operator==(const IgnoredValue&) const = default;
};

struct Destination
{
    QUrl apiBaseURL;
    std::optional<IgnoredValue> ignoredEnvironmentValue;
};

// From ORRILO_API_BASE_URL's value (none when unset), else the bundle's "OrriloAPIBaseURL", else
// the built-in backend.
Destination resolved(const std::optional<QString>& environmentValue, const MainBundle& bundle);
// The same from this process's environment and main bundle, read at every call.
Destination current();

// The first candidate (environment value, bundle value, built-in default) that, trimmed, is an
// absolute http or https URL with a host. Anything else would make every post fail, so it is
// passed over.
QUrl resolvedAPIBaseURL(const std::optional<QString>& bundleValue, const std::optional<QString>& environmentAPIBase);

} // namespace BackendConfiguration
