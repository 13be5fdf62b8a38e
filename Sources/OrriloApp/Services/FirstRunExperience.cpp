/*
 * Decides the onboarding state and resume step from the settings-table entries in user defaults,
 * and tests where the running bundle sits on disk. resolveProgressState() reads the stored state
 * and treats any of the three legacy completion flags as completion. It then writes the result
 * back, so a flag set by an older build becomes a stored completed state. initialOnboardingStep()
 * starts at welcome unless onboarding is pending and not forced; in that case it uses the step
 * that persistOnboardingResumeStep() stored. The install checks compare paths only after symbolic
 * links are resolved.
 */
#include "Services/FirstRunExperience.h"

#include "Models/SettingsTable.h"
#include "Utilities/FilePaths.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace FirstRunExperience {
namespace {

// Standardised, with symbolic links resolved where the path exists.
QString resolvedPath(const QString& path)
{
    const QString clean = FilePaths::standardized(path);
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so such a path is compared in
    // its standardised form instead.
    return canonical.isEmpty() ? clean : canonical;
}

// The completion flags, in the order of legacyCompletedKeys().
const std::array<const FlagKey*, 3> completedFlags{&SettingsTable::onboardingFloatingThumbnailV1Completed,
                                                   &SettingsTable::onboardingQuickV2Completed,
                                                   &SettingsTable::onboardingQuickV3Completed};

bool isSameOrInside(const QString& path, const QString& folder)
{
    // The separator keeps a sibling such as "/Applications2/Orrilo" from counting as inside
    // "/Applications".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QStringList legacyCompletedKeys()
{
    QStringList keys;
    for (const FlagKey* flag : completedFlags)
        keys.append(flag->key());
    return keys;
}

QStringList legacyInstallMarkerKeys()
{
    return {SettingsTable::onboardingQuickV2InstallMarker.key(), SettingsTable::onboardingQuickV3InstallMarker.key()};
}

OnboardingProgressState resolveProgressState(UserDefaults& defaults)
{
    const auto persisted = SettingsTable::onboardingProgressState.stored(defaults);
    const OnboardingProgressState state = hasCompletedOnboarding(defaults, persisted)
                                              ? OnboardingProgressState::completed
                                              : OnboardingProgressState::pending;
    SettingsTable::onboardingProgressState.write(defaults, state);
    return state;
}

bool hasCompletedOnboarding(const UserDefaults& defaults, std::optional<OnboardingProgressState> persistedState)
{
    for (const FlagKey* flag : completedFlags)
        if (flag->isSet(defaults))
            return true;
    // A missing persisted state compares unequal to completed, so with no flag set it means
    // pending.
    return persistedState == OnboardingProgressState::completed;
}

OrriloOnboardingStep initialOnboardingStep(bool force, OnboardingProgressState onboardingState,
                                           const UserDefaults& defaults)
{
    // A forced run, or any state other than pending, always begins at the welcome step and ignores
    // the stored resume step.
    if (force || onboardingState != OnboardingProgressState::pending)
        return OrriloOnboardingStep::welcome;
    return SettingsTable::onboardingAutoResumeStep.value(defaults);
}

void persistOnboardingResumeStep(OrriloOnboardingStep step, UserDefaults& defaults)
{
    SettingsTable::onboardingAutoResumeStep.write(defaults, step);
}

bool isInstalledInApplications(const QString& bundlePath, const QString& homeFolder, const QString& rootFolder)
{
    const QString path = resolvedPath(bundlePath);
    return isSameOrInside(path, resolvedPath(rootFolder + QStringLiteral("/Applications")))
           || isSameOrInside(path, resolvedPath(homeFolder + QStringLiteral("/Applications")));
}

QStringList preferredInstallDestinations(const QString& bundlePath, const QString& homeFolder,
                                         const QString& rootFolder)
{
    // Comparing resolved paths also catches a home folder that is a link to the root.
    if (resolvedPath(homeFolder) == resolvedPath(rootFolder))
        return {};
    // cleanPath drops a trailing slash, so "/tmp/Orrilo.app/" still yields the name "Orrilo.app".
    const QString name = QFileInfo(QDir::cleanPath(bundlePath)).fileName();
    return {QDir::cleanPath(homeFolder) + QStringLiteral("/Applications/") + name};
}

} // namespace FirstRunExperience
