#include "Services/FirstRunExperience.h"

#include <QDir>
#include <QFileInfo>

namespace FirstRunExperience {
namespace {

// Standardised, with symbolic links resolved where the path exists.
QString resolvedPath(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

bool isSameOrInside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QStringList legacyCompletedKeys()
{
    return {QStringLiteral("onboarding.floatingThumbnail.v1.completed"),
            QStringLiteral("onboarding.quick.v2.completed"), QStringLiteral("onboarding.quick.v3.completed")};
}

QStringList legacyInstallMarkerKeys()
{
    return {QStringLiteral("onboarding.quick.v2.installMarker"), QStringLiteral("onboarding.quick.v3.installMarker")};
}

OnboardingProgressState resolveProgressState(UserDefaults& defaults)
{
    const auto stored = defaults.stringForKey(progressStateKey);
    const auto persisted = stored ? fromRawValue<OnboardingProgressState>(*stored) : std::nullopt;
    const OnboardingProgressState state = hasCompletedOnboarding(defaults, persisted)
                                              ? OnboardingProgressState::completed
                                              : OnboardingProgressState::pending;
    defaults.set(progressStateKey, toRawValue(state));
    return state;
}

bool hasCompletedOnboarding(const UserDefaults& defaults, std::optional<OnboardingProgressState> persistedState)
{
    for (const QString& key : legacyCompletedKeys())
        if (defaults.boolForKey(key))
            return true;
    return persistedState == OnboardingProgressState::completed;
}

OrriloOnboardingStep initialOnboardingStep(bool force, OnboardingProgressState onboardingState,
                                           const UserDefaults& defaults)
{
    if (force || onboardingState != OnboardingProgressState::pending)
        return OrriloOnboardingStep::welcome;
    const auto stored = defaults.stringForKey(autoResumeStepKey);
    if (!stored)
        return OrriloOnboardingStep::welcome;
    return fromRawValue<OrriloOnboardingStep>(*stored).value_or(OrriloOnboardingStep::welcome);
}

void persistOnboardingResumeStep(OrriloOnboardingStep step, UserDefaults& defaults)
{
    defaults.set(autoResumeStepKey, toRawValue(step));
}

bool isInstalledInApplications(const QString& bundlePath, const QString& homeFolder)
{
    const QString path = resolvedPath(bundlePath);
    return isSameOrInside(path, resolvedPath(QStringLiteral("/Applications")))
           || isSameOrInside(path, resolvedPath(homeFolder + QStringLiteral("/Applications")));
}

QStringList preferredInstallDestinations(const QString& bundlePath, const QString& homeFolder)
{
    const QString name = QFileInfo(QDir::cleanPath(bundlePath)).fileName();
    return {QStringLiteral("/Applications/") + name,
            QDir::cleanPath(homeFolder) + QStringLiteral("/Applications/") + name};
}

} // namespace FirstRunExperience
