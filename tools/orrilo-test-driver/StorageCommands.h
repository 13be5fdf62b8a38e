#pragma once

#include <QString>
#include <optional>

// The test storage of a run, named by the ORRILO_TEST_* variables as Orrilo reads them: reset, a
// seeded onboarding, the installation identifier and the recorded state. Each returns the exit code.
namespace StorageCommands {

int reset(const std::optional<QString>& diagnosticsDirectory);
int seedOnboarding(const QString& step);
int printInstallationID();
int setInstallationID(const QString& identifier);
int loadState(const std::optional<QString>& diagnosticsDirectory);

} // namespace StorageCommands
