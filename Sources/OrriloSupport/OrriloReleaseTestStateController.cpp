/*
 * Resets the storage a test configuration points at in three stages: the defaults suite, then the
 * three test folders, then the keychain entries. OrriloReleaseTestResetSafety checks each stage
 * first, and a refusal adds a line to the result without stopping the later stages. Each folder is
 * emptied by removeDirectoryContents, which puts a fresh empty folder in place of whatever sits at
 * the path. Seeding an onboarding writes two keys into the test suite and drops the completion and
 * install-marker keys that the two legacy key helpers list.
 */
#include "OrriloSupport/OrriloReleaseTestStateController.h"

#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestResetSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// These are completion flags of earlier onboarding versions. Seeding removes them so that none of
// them can mark the onboarding as done.
QStringList OrriloReleaseTestStateController::legacyCompletedKeys()
{
    return {QStringLiteral("onboarding.floatingThumbnail.v1.completed"),
            QStringLiteral("onboarding.quick.v2.completed"), QStringLiteral("onboarding.quick.v3.completed")};
}

QStringList OrriloReleaseTestStateController::legacyInstallMarkerKeys()
{
    return {QStringLiteral("onboarding.quick.v2.installMarker"), QStringLiteral("onboarding.quick.v3.installMarker")};
}

OrriloReleaseTestStateController::Refusals
OrriloReleaseTestStateController::reset(const OrriloReleaseTestConfiguration& configuration,
                                        const OrriloReleaseTestResetSafety::ProtectedFolders& protectedFolders,
                                        const Keychain& keychain)
{
    Refusals refusals;
    // An accepted suite is removed from the standard defaults and also from the configuration's
    // own defaults object, when it has one.
    if (const auto suite = configuration.defaultsSuiteName()) {
        if (const auto refusal = OrriloReleaseTestResetSafety::refusalForDefaultsSuite(*suite)) {
            refusals.append(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE %1: %2").arg(*suite, *refusal));
        } else {
            UserDefaults::standard().removePersistentDomain(*suite);
            if (auto defaults = configuration.userDefaults())
                defaults->removePersistentDomain(*suite);
        }
    }

    // Each folder carries the name of its environment variable, so a refusal line can say which
    // setting named the folder.
    const struct
    {
        const char* variable;
        std::optional<QString> path;
    } folders[] = {
        {"ORRILO_TEST_APP_SUPPORT_DIR", configuration.appSupportDirectory()},
        {"ORRILO_TEST_DIAGNOSTICS_DIR", configuration.diagnosticsDirectory()},
        {"ORRILO_TEST_SCREENSHOT_DIR", configuration.screenshotDirectory()},
    };
    for (const auto& folder : folders) {
        if (!folder.path)
            continue;
        if (const auto refusal = OrriloReleaseTestResetSafety::refusalForFolder(*folder.path, protectedFolders)) {
            refusals.append(QStringLiteral("%1 %2: %3").arg(QLatin1String(folder.variable), *folder.path, *refusal));
            continue;
        }
        // placeToReset decides which path is actually emptied. The boolean that
        // removeDirectoryContents returns is not used here, so the outcome adds no line to the
        // result.
        removeDirectoryContents(OrriloReleaseTestResetSafety::placeToReset(*folder.path));
    }

    if (const auto service = configuration.keychainServiceName()) {
        if (const auto refusal = OrriloReleaseTestResetSafety::refusalForKeychainService(*service)) {
            refusals.append(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE %1: %2").arg(*service, *refusal));
            // A refused keychain service ends the reset here, so no keychain entry is removed. The
            // suite and the folders have already been handled by this point.
            return refusals;
        }
    }
    // This also runs when no service is configured. clearKnownKeychainEntries then returns at
    // once.
    clearKnownKeychainEntries(configuration, keychain);
    return refusals;
}

bool OrriloReleaseTestStateController::removeDirectoryContents(const QString& path)
{
    const QFileInfo info(path);
    // A symbolic link goes, never what it points to; so does a file in the folder's place.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        // QFile::remove on a symbolic link removes the link itself. A plain file standing where
        // the folder should be is removed the same way.
        if (!QFile::remove(path))
            return false;
    } else if (info.exists() && !QDir(path).removeRecursively()) {
        return false;
    }
    // This is reached when nothing existed at the path as well, so a missing folder gets created
    // too.
    return UserFolder::make(path);
}

void OrriloReleaseTestStateController::clearKnownKeychainEntries(const OrriloReleaseTestConfiguration& configuration,
                                                                 const Keychain& keychain)
{
    const std::optional<QString> service = configuration.keychainServiceName();
    if (!service)
        return;
    // Only the accounts listed by knownKeychainAccounts are removed, one remove call per account.
    for (const QString& account : OrriloReleaseTestConfiguration::knownKeychainAccounts())
        keychain.remove(*service, account);
}

void OrriloReleaseTestStateController::seedPendingOnboardingResumeStep(
    const QString& step, const OrriloReleaseTestConfiguration& configuration)
{
    const std::optional<QString> suite = configuration.defaultsSuiteName();
    // This is the same refusal check that reset uses, so seeding never writes into a suite that a
    // reset would refuse.
    if (!suite || OrriloReleaseTestResetSafety::refusalForDefaultsSuite(*suite))
        return;
    auto defaults = configuration.userDefaults();
    if (!defaults)
        return;
    // The second argument lists keys that are removed while the two values are set. This leaves a
    // pending state with the given step and no completion or install marker from any onboarding
    // version.
    defaults->setValues({{QStringLiteral("onboarding.progressState"), QStringLiteral("pending")},
                         {QStringLiteral("onboarding.autoResumeStep"), step}},
                        legacyCompletedKeys() + legacyInstallMarkerKeys());
}
