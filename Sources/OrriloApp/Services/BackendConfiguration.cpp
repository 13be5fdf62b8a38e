/*
 * Picks the analytics backend's base URL. The environment value comes first, then the bundle's
 * string entry, then the built-in backend. A value is taken only when usableURL finds it to be a
 * trimmed, strictly parsed http or https URL with a host. resolved() also records an environment
 * value that was set, not blank, and refused, so the tracker can log why it was passed over.
 */
#include "Services/BackendConfiguration.h"

#include "Utilities/ProductIdentifiers.h"

namespace BackendConfiguration {
namespace {

std::optional<QUrl> usableURL(const std::optional<QString>& candidate)
{
    if (!candidate)
        return std::nullopt;
    const QUrl url(candidate->trimmed(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

Destination resolved(const std::optional<QString>& environmentValue, const MainBundle& bundle)
{
    std::optional<QString> bundleValue;
    const auto infoValue = bundle.object(QStringLiteral("OrriloAPIBaseURL"));
    // A bundle entry of any other type, such as a number, counts as absent.
    if (infoValue && infoValue->typeId() == QMetaType::QString)
        bundleValue = infoValue->toString();
    Destination destination{resolvedAPIBaseURL(bundleValue, environmentValue), std::nullopt};
    // A value of only whitespace is not reported, even though it never wins the lookup either.
    if (environmentValue && !environmentValue->trimmed().isEmpty() && !usableURL(environmentValue))
        destination.ignoredEnvironmentValue =
            IgnoredValue{*environmentValue, QStringLiteral("not an absolute http or https URL with a host")};
    return destination;
}

Destination current()
{
    std::optional<QString> environmentValue;
    if (qEnvironmentVariableIsSet("ORRILO_API_BASE_URL"))
        environmentValue = qEnvironmentVariable("ORRILO_API_BASE_URL");
    return resolved(environmentValue, MainBundle::main());
}

QUrl resolvedAPIBaseURL(const std::optional<QString>& bundleValue, const std::optional<QString>& environmentAPIBase)
{
    for (const auto& candidate : {environmentAPIBase, bundleValue}) {
        if (const auto url = usableURL(candidate))
            return *url;
    }
    return QUrl(ProductIdentifiers::builtInAnalyticsBackend());
}

} // namespace BackendConfiguration
