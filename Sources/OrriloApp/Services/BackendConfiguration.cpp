#include "Services/BackendConfiguration.h"

#include "OrriloPlatform/Storage/MainBundle.h"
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

QUrl apiBaseURL()
{
    std::optional<QString> environmentValue;
    if (qEnvironmentVariableIsSet("ORRILO_API_BASE_URL"))
        environmentValue = qEnvironmentVariable("ORRILO_API_BASE_URL");
    std::optional<QString> bundleValue;
    const auto infoValue = MainBundle::main().object(QStringLiteral("OrriloAPIBaseURL"));
    if (infoValue && infoValue->typeId() == QMetaType::QString)
        bundleValue = infoValue->toString();
    return resolvedAPIBaseURL(bundleValue, environmentValue);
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

namespace BackendConfiguration {

std::optional<IgnoredValue> ignoredEnvironmentValue()
{
    if (!qEnvironmentVariableIsSet("ORRILO_API_BASE_URL"))
        return std::nullopt;
    const QString value = qEnvironmentVariable("ORRILO_API_BASE_URL");
    if (value.trimmed().isEmpty() || usableURL(value))
        return std::nullopt;
    return IgnoredValue{value, QStringLiteral("not an absolute http or https URL with a host")};
}

} // namespace BackendConfiguration
