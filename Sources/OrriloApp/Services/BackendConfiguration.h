#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The base URL of the analytics backend.
namespace BackendConfiguration {

// From ORRILO_API_BASE_URL, else the bundle's "OrriloAPIBaseURL", else the built-in backend;
// worked out afresh on every call.
QUrl apiBaseURL();

// The first candidate (environment value, bundle value, built-in default) that, trimmed, is an
// absolute http or https URL with a host. Anything else would make every post fail, so it is
// passed over.
QUrl resolvedAPIBaseURL(const std::optional<QString>& bundleValue, const std::optional<QString>& environmentAPIBase);

// ORRILO_API_BASE_URL when it is set to something that is not blank but is passed over, with the
// reason; none otherwise.
struct IgnoredValue
{
    QString value;
    QString reason;
};
std::optional<IgnoredValue> ignoredEnvironmentValue();

} // namespace BackendConfiguration
