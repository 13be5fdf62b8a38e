#pragma once

#include "OrriloPlatform/Storage/Keychain.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestResetSafety.h"

#include <QString>
#include <QStringList>

// Prepares, for a test driver, the storage that an application started with the same
// configuration uses: wipes the test defaults suite, folders and keychain items, and seeds an
// onboarding that resumes at a given step. Runs in the driver's process, on the caller's thread.
class OrriloReleaseTestStateController
{
public:
    // What a reset refused to touch, one line each ("ORRILO_TEST_APP_SUPPORT_DIR /home/me: it is the
    // home folder"); everything else it removed or skipped silently.
    using Refusals = QStringList;

    // Removes the suite's domain, empties the three test folders (recreating them) and deletes the
    // known keychain items of the test service. Folders that do not lie below the temporary folder,
    // suites that belong to the user and the release build's keychain service are refused and left
    // untouched; every other step still runs. A folder named by a symbolic link has only the link
    // replaced. The protected folders are those of the user the reset runs for.
    static Refusals reset(const OrriloReleaseTestConfiguration& configuration,
                          const OrriloReleaseTestResetSafety::ProtectedFolders& protectedFolders,
                          const Keychain& keychain = Keychain::standard());
    static void clearKnownKeychainEntries(const OrriloReleaseTestConfiguration& configuration,
                                          const Keychain& keychain = Keychain::standard());
    // Stores `step` as given (not checked against the onboarding's steps) with a pending progress
    // state and no completion keys, in the test suite; nothing without one, or in a suite that a
    // reset refuses.
    static void seedPendingOnboardingResumeStep(const QString& step,
                                                const OrriloReleaseTestConfiguration& configuration);

private:
    static QStringList legacyCompletedKeys();
    static QStringList legacyInstallMarkerKeys();
    // Removes whatever is at the path and creates an empty folder there; false when either failed.
    static bool removeDirectoryContents(const QString& path);
};
