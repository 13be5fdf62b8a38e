/*
 * Tests OrriloReleaseTestStateController, which clears the state a release-test run leaves behind
 * and seeds onboarding settings. reset takes a configuration built from environment variables
 * (defaults suite, support, diagnostics and screenshot folders, keychain service), the protected
 * folders from OrriloReleaseTestResetSafety, and a keychain. It empties the suite, leaves each
 * folder as an empty real folder and deletes the "installation-id" item. Each configured setting
 * the safety checks reject yields one "VARIABLE value: reason" line, and the remaining steps still
 * run. seedPendingOnboardingResumeStep writes a pending onboarding with a resume step into the
 * configured suite. Fixtures use random suite and service names and folders inside a throwaway
 * environment.
 */
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestStateController.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

using Environment = OrriloReleaseTestConfiguration::Environment;

namespace {

QString unique(const char* prefix)
{
    // The UUID suffix keeps suite and service names distinct between fixtures.
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Counts hidden and system entries too. A link to an empty folder fails the check, which lets
// tests prove that a link was replaced rather than followed.
bool isEmptyFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink()
           && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

class StateController : public ::testing::Test
{
protected:
    QString folder(const char* name) const { return environment.path(QString::fromLatin1(name)); }

    // Every variable points at this fixture's own suite, folders and service. The tests that
    // override a single variable rely on entries in extra replacing these defaults.
    OrriloReleaseTestConfiguration configuration(const Environment& extra = {}) const
    {
        Environment values{{QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), suite},
                           {QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), folder("support")},
                           {QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), folder("diagnostics")},
                           {QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder("shots")},
                           {QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), service}};
        values.insert(extra);
        return OrriloReleaseTestConfiguration(values);
    }

    TestEnvironment environment;
    const Keychain keychain = Keychain::fileStore(environment.path(QStringLiteral("keychain/items.json")));
    const QString suite = unique("orrilo.tests.controller.");
    const QString service = unique("orrilo.tests.service.");
};

} // namespace

TEST_F(StateController, ResetEmptiesTheSuiteTheFoldersAndTheKeychainItem)
{
    // Puts values into the fixture's suite so the reset has something to clear.
    UserDefaults defaults = *UserDefaults::suite(suite);
    defaults.setValues({{QStringLiteral("onboarding.progressState"), QStringLiteral("completed")},
                        {QStringLiteral("settings.maxHistory"), qlonglong(3)}});
    writeFile(folder("support") + QStringLiteral("/library.json"), "{}");
    writeFile(folder("diagnostics") + QStringLiteral("/state.json"), "{}");
    writeFile(folder("diagnostics") + QStringLiteral("/events.jsonl"), "{}\n");
    // A nested dot-named file checks that hidden entries are removed as well.
    writeFile(folder("shots") + QStringLiteral("/nested/.hidden.png"), "x");
    // Something else's file, reached only through a link inside a test folder, stays.
    const QString outside = writeFile(folder("elsewhere/keep.txt"), "keep");
    // The reset must remove this link without descending into it, so keep.txt outside the test
    // folders survives.
    QFile::link(QFileInfo(outside).absolutePath(), folder("shots") + QStringLiteral("/link"));
    ASSERT_EQ(keychain.add(service, QStringLiteral("installation-id"), "abc"), Keychain::success);
    // A second item under the same service shows that only "installation-id" is deleted.
    ASSERT_EQ(keychain.add(service, QStringLiteral("other"), "kept"), Keychain::success);

    const auto refusals = OrriloReleaseTestStateController::reset(
        configuration(), OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain);

    // Prints every refusal, one per line, when the list is not empty.
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('\n')).toStdString();
    defaults.synchronize();
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    // The suite's backing file is removed, not just emptied.
    EXPECT_FALSE(QFile::exists(defaults.filePath()));
    for (const char* name : {"support", "diagnostics", "shots"})
        EXPECT_TRUE(isEmptyFolder(folder(name))) << name;
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(keychain.load(service, QStringLiteral("installation-id")).status, Keychain::itemNotFound);
    EXPECT_EQ(keychain.load(service, QStringLiteral("other")).data, QByteArray("kept"));
}

TEST_F(StateController, ResetMakesAnEmptyFolderWhereThereWasNoneOrAFileOrALink)
{
    // Three broken starting points: a regular file where support should be, diagnostics as a link
    // to a folder with content, and shots under parents that do not exist.
    writeFile(folder("support"), "a file in the folder's place");
    const QString target = writeFile(folder("target/keep.txt"), "keep");
    QFile::link(QFileInfo(target).absolutePath(), folder("diagnostics"));
    // "shots" does not exist, nor does its parent.
    const auto configuration =
        this->configuration({{QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder("missing/parent/shots")}});

    EXPECT_TRUE(OrriloReleaseTestStateController::reset(
                    configuration, OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain)
                    .isEmpty());

    // All three end as empty real folders, with missing parents created, while the link's target
    // and keep.txt are untouched.
    EXPECT_TRUE(isEmptyFolder(folder("support")));
    EXPECT_TRUE(isEmptyFolder(folder("diagnostics")));
    EXPECT_TRUE(isEmptyFolder(folder("missing/parent/shots")));
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(StateController, AFolderThatCannotBeMadeLeavesTheOtherStepsToRun)
{
    // A file where the folder's parent should be: no folder can be made there, not even by root.
    const QString blocker = writeFile(folder("blocker"), "x");
    writeFile(folder("diagnostics/state.json"), "{}");
    ASSERT_EQ(keychain.add(service, QStringLiteral("installation-id"), "abc"), Keychain::success);

    // The returned refusals are not checked; the test only shows that the later steps still
    // happen.
    OrriloReleaseTestStateController::reset(
        configuration({{QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), blocker + QStringLiteral("/support")}}),
        OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain);

    // The blocking file is neither removed nor overwritten.
    EXPECT_EQ(readFile(blocker), QByteArray("x"));
    EXPECT_TRUE(isEmptyFolder(folder("diagnostics")));
    EXPECT_TRUE(isEmptyFolder(folder("shots")));
    EXPECT_EQ(keychain.load(service, QStringLiteral("installation-id")).status, Keychain::itemNotFound);
}

TEST_F(StateController, AFolderNamedByALinkInAnySpellingHasOnlyTheLinkReplaced)
{
    struct Link
    {
        const char* variable;
        const char* link;
        const char* spelling;
    };
    // Each link is named with a different tail, "", "/" and "/.", matching the spellings
    // placeToReset maps to the link itself.
    const Link links[] = {{"ORRILO_TEST_APP_SUPPORT_DIR", "support-link", ""},
                          {"ORRILO_TEST_DIAGNOSTICS_DIR", "diagnostics-link", "/"},
                          {"ORRILO_TEST_SCREENSHOT_DIR", "shots-link", "/."}};
    Environment values;
    QStringList kept;
    for (const Link& link : links) {
        const QString target = folder(link.link) + QStringLiteral("-target");
        kept.append(writeFile(target + QStringLiteral("/keep.txt"), "keep"));
        QFile::link(target, folder(link.link));
        values.insert(QLatin1String(link.variable), folder(link.link) + QLatin1String(link.spelling));
    }

    EXPECT_TRUE(OrriloReleaseTestStateController::reset(
                    configuration(values), OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain)
                    .isEmpty());

    // Every target keeps its file, and each link has been replaced by an empty folder.
    for (const QString& file : kept)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    for (const Link& link : links)
        EXPECT_TRUE(isEmptyFolder(folder(link.link))) << link.link;
}

TEST_F(StateController, ResetAndSeedingLeaveTheReleaseBuildsStorageAlone)
{
    const QString releaseService = QStringLiteral("app.orrilo.credentials");
    ASSERT_EQ(keychain.add(releaseService, QStringLiteral("installation-id"), "release"), Keychain::success);
    writeFile(folder("diagnostics/state.json"), "{}");

    // The release keychain service is refused, so its item keeps "release". The diagnostics folder
    // is not refused and is still emptied.
    const auto refusals = OrriloReleaseTestStateController::reset(
        configuration({{QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), releaseService}}),
        OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain);

    EXPECT_EQ(refusals, QStringList{QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE app.orrilo.credentials: it is the "
                                                   "release build's keychain service")});
    EXPECT_EQ(keychain.load(releaseService, QStringLiteral("installation-id")).data, QByteArray("release"));
    EXPECT_TRUE(isEmptyFolder(folder("diagnostics")));

    // Seeding into the release suite writes nothing to it, as the empty dictionary afterwards
    // shows.
    OrriloReleaseTestStateController::seedPendingOnboardingResumeStep(
        QStringLiteral("demo"),
        configuration({{QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("app.orrilo.Orrilo")}}));
    UserDefaults release = *UserDefaults::suite(QStringLiteral("app.orrilo.Orrilo"));
    release.synchronize();
    EXPECT_TRUE(release.dictionaryRepresentation().isEmpty());
}

TEST_F(StateController, ResetWithNothingConfiguredChangesNothing)
{
    const QString file = writeFile(folder("support/library.json"), "{}");
    ASSERT_EQ(keychain.add(service, QStringLiteral("installation-id"), "abc"), Keychain::success);

    // With no variables set, nothing is refused, cleared or deleted, so unset settings are skipped
    // rather than reported.
    EXPECT_TRUE(OrriloReleaseTestStateController::reset(OrriloReleaseTestConfiguration(Environment{}),
                                                        OrriloReleaseTestResetSafety::currentProtectedFolders(),
                                                        keychain)
                    .isEmpty());

    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(keychain.load(service, QStringLiteral("installation-id")).data, QByteArray("abc"));
}

TEST_F(StateController, ResetRefusesTheUsersOwnFoldersAndSettingsAndSaysSo)
{
    const QString desktopFile = writeFile(environment.home() + QStringLiteral("/Desktop/mine.png"), "x");
    const QString homeFile = writeFile(environment.home() + QStringLiteral("/notes.txt"), "x");
    UserDefaults release = *UserDefaults::suite(QStringLiteral("app.orrilo.Orrilo"));
    release.set(QStringLiteral("settings.maxHistory"), qlonglong(7));
    ASSERT_EQ(keychain.add(service, QStringLiteral("installation-id"), "abc"), Keychain::success);
    writeFile(folder("diagnostics/state.json"), "{}");

    // The suite, support and screenshot settings point at the user's own places and are each
    // refused.
    const auto refusals = OrriloReleaseTestStateController::reset(
        configuration({{QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("app.orrilo.Orrilo")},
                       {QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), environment.home() + QStringLiteral("/Desktop")},
                       {QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), environment.home()}}),
        OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain);

    // The list is compared in order: suite first, then the support folder, then the screenshot
    // folder.
    EXPECT_EQ(
        refusals,
        QStringList({QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE app.orrilo.Orrilo: it is Orrilo's own settings domain"),
                     QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR %1/Desktop: it is the user's Desktop folder")
                         .arg(environment.home()),
                     QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR %1: it is the home folder").arg(environment.home())}));
    EXPECT_TRUE(QFile::exists(desktopFile));
    EXPECT_TRUE(QFile::exists(homeFile));
    release.synchronize();
    // The release suite's value of 7 survives the refused reset.
    EXPECT_EQ(release.integerForKey(QStringLiteral("settings.maxHistory")), 7);
    // What was not refused was still reset.
    EXPECT_TRUE(isEmptyFolder(folder("diagnostics")));
    EXPECT_EQ(keychain.load(service, QStringLiteral("installation-id")).status, Keychain::itemNotFound);
}

// Seeding removes the completion and install-marker keys set here, sets progressState to "pending"
// and autoResumeStep to the step, and keeps unrelated settings such as settings.maxHistory.
TEST_F(StateController, SeedingLeavesAPendingOnboardingAtTheGivenStepUnchecked)
{
    UserDefaults defaults = *UserDefaults::suite(suite);
    defaults.setValues({{QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true},
                        {QStringLiteral("onboarding.quick.v2.completed"), true},
                        {QStringLiteral("onboarding.quick.v3.completed"), true},
                        {QStringLiteral("onboarding.quick.v2.installMarker"), true},
                        {QStringLiteral("onboarding.quick.v3.installMarker"), true},
                        {QStringLiteral("onboarding.progressState"), QStringLiteral("completed")},
                        {QStringLiteral("settings.maxHistory"), qlonglong(4)}});

    // The second pass runs on the first pass's result, so the step is replaced each time.
    // "Nonsense" is stored as given, so step names are not checked.
    for (const QString step : {QStringLiteral("demo"), QStringLiteral("Nonsense")}) {
        SCOPED_TRACE(step.toStdString());
        OrriloReleaseTestStateController::seedPendingOnboardingResumeStep(step, configuration());
        defaults.synchronize();
        const QVariantMap expected{{QStringLiteral("onboarding.progressState"), QStringLiteral("pending")},
                                   {QStringLiteral("onboarding.autoResumeStep"), step},
                                   {QStringLiteral("settings.maxHistory"), qlonglong(4)}};
        EXPECT_EQ(defaults.dictionaryRepresentation(), expected);
    }
}

TEST_F(StateController, SeedingWithoutASuiteWritesNothing)
{
    // The path is taken before seeding, so the check below looks for a file that the seeding would
    // have had to create.
    const QString before = UserDefaults::standard().filePath();
    OrriloReleaseTestStateController::seedPendingOnboardingResumeStep(
        QStringLiteral("demo"),
        OrriloReleaseTestConfiguration({{QStringLiteral("ORRILO_TEST_RUN_ID"), QStringLiteral("x")}}));
    EXPECT_FALSE(QFile::exists(before));
    // Without a suite variable the standard defaults stay untouched, and not even their directory
    // is created.
    EXPECT_FALSE(QFileInfo::exists(UserDefaults::preferencesDirectory()));
}
