#pragma once

#include "Models/OnboardingProgressState.h"
#include "Models/OrriloOnboardingStep.h"
#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <optional>

// The first-run decisions: whether the onboarding is due, where it resumes, and whether the
// running copy is installed in an Applications folder. The keys are the onboarding rows of the
// settings table.
namespace FirstRunExperience {

QStringList legacyCompletedKeys();
QStringList legacyInstallMarkerKeys();

// Decides the state at launch and stores it (every launch, also when unchanged).
OnboardingProgressState resolveProgressState(UserDefaults& defaults);
bool hasCompletedOnboarding(const UserDefaults& defaults, std::optional<OnboardingProgressState> persistedState);
OrriloOnboardingStep initialOnboardingStep(bool force, OnboardingProgressState onboardingState,
                                           const UserDefaults& defaults);
void persistOnboardingResumeStep(OrriloOnboardingStep step, UserDefaults& defaults);

// Inside "<root>/Applications" (where a machine has one) or "<home>/Applications".
bool isInstalledInApplications(const QString& bundlePath, const QString& homeFolder, const QString& rootFolder);
// "<home>/Applications/<bundle>": on this platform the Applications folder is the user's own, and
// no "Applications" is made at the root of the file system. None when the home folder is the root
// (HOME unset).
QStringList preferredInstallDestinations(const QString& bundlePath, const QString& homeFolder,
                                         const QString& rootFolder);

} // namespace FirstRunExperience
