/*
 * Tests the test driver's storage commands, reset, seed-onboarding, installation-id and
 * load-state, run as a separate program against each fixture's own defaults suite, folders and
 * keychain service. Every fixture makes fresh random suite and service names and folders in its
 * TestEnvironment, so runs do not share state. A test seeds storage through the same UserDefaults
 * and Keychain types, runs the driver, then reads the storage back. The refusal tests point the
 * driver at folders and names it must not touch, then check both its messages and that the data
 * survived.
 */
#include "OrriloPlatform/Storage/Keychain.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Runs the driver binary through runProgram with its default wait.
ProgramRun runDriver(const QStringList& arguments, const QProcessEnvironment& environment)
{
    return runProgram(QStringLiteral(ORRILO_TEST_DRIVER), arguments, environment);
}

bool isEmptyFolder(const QString& path)
{
    const QFileInfo info(path);
    // False for a missing path, so a folder that reset deleted instead of emptying fails the
    // checks.
    return info.isDir() && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
}

// The driver with the storage variables of one test run. It finds no Secret Service on the bus it
// is given, so it keeps the identifier in the file store of the test's data folder.
class TestDriverStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driverEnvironment = QProcessEnvironment::systemEnvironment();
        // no-bus is never created, so the driver's connection to that socket fails.
        driverEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                 QStringLiteral("unix:path=") + environment.path(QStringLiteral("no-bus")));
        driverEnvironment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), suite);
        driverEnvironment.insert(QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), folder("support"));
        driverEnvironment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), folder("diagnostics"));
        driverEnvironment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder("shots"));
        driverEnvironment.insert(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), service);
    }

    QString folder(const char* name) const { return environment.path(QString::fromLatin1(name)); }
    QByteArray storedIdentifier() const { return keychain.load(service, QStringLiteral("installation-id")).data; }
    ProgramRun run(const QStringList& arguments) const { return runDriver(arguments, driverEnvironment); }

    TestEnvironment environment;
    QProcessEnvironment driverEnvironment;
    // Random per fixture, so repeated or parallel runs do not share a defaults suite or keychain
    // service.
    const QString suite = QStringLiteral("orrilo.tests.driver.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString service = QStringLiteral("orrilo.tests.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Keychain keychain = Keychain::fileStore(Keychain::defaultFileStorePath());
};

} // namespace

TEST_F(TestDriverStorage, ResetEmptiesEverythingTheRunUsesAndSaysWhat)
{
    // A handle on the same suite the driver resets, seeded so the test can see it emptied.
    UserDefaults defaults = *UserDefaults::suite(suite);
    defaults.set(QStringLiteral("onboarding.progressState"), QStringLiteral("completed"));
    writeFile(folder("support/library.json"), "{}");
    writeFile(folder("diagnostics/events.jsonl"), "{}\n");
    writeFile(folder("shots/a.png"), "x");
    ASSERT_EQ(keychain.add(service, QStringLiteral("installation-id"), "abc"), Keychain::success);

    const ProgramRun reset = run({QStringLiteral("reset")});

    EXPECT_EQ(reset.exitCode, 0) << reset.standardError.toStdString();
    // Resetting folders the driver accepts writes to stdout only; anything on stderr would be a
    // refusal.
    EXPECT_TRUE(reset.standardError.isEmpty());
    EXPECT_TRUE(reset.standardOutput.contains("Removed the defaults suite " + suite.toUtf8()));
    EXPECT_TRUE(reset.standardOutput.contains("Emptied " + folder("shots").toUtf8() + " (ORRILO_TEST_SCREENSHOT_DIR)"));
    // Synchronized before reading, since the change was made by another process.
    defaults.synchronize();
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    for (const char* name : {"support", "diagnostics", "shots"})
        EXPECT_TRUE(isEmptyFolder(folder(name))) << name;
    EXPECT_EQ(keychain.load(service, QStringLiteral("installation-id")).status, Keychain::itemNotFound);
}

TEST_F(TestDriverStorage, ResetRefusesTheUsersFoldersRemovesNothingOfThemAndFails)
{
    // A file in the home's Pictures folder that must survive the refused reset.
    const QString mine = writeFile(environment.home() + QStringLiteral("/Pictures/mine.png"), "x");
    // diagnostics is not refused, so it is expected emptied despite the other refusals.
    writeFile(folder("diagnostics/state.json"), "{}");
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"),
                             environment.home() + QStringLiteral("/Pictures"));
    // A relative path, refused whatever it names.
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), QStringLiteral("support"));

    const ProgramRun reset = run({QStringLiteral("reset")});

    // Exit 1 once any folder is refused, with one line per refusal on stderr.
    EXPECT_EQ(reset.exitCode, 1);
    EXPECT_TRUE(reset.standardError.contains(
        "orrilo-test-driver: refused to reset ORRILO_TEST_APP_SUPPORT_DIR support: the path is relative\n"))
        << reset.standardError.toStdString();
    EXPECT_TRUE(reset.standardError.contains("orrilo-test-driver: refused to reset ORRILO_TEST_SCREENSHOT_DIR "
                                             + environment.home().toUtf8()
                                             + "/Pictures: it is the user's Pictures folder\n"))
        << reset.standardError.toStdString();
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(isEmptyFolder(folder("diagnostics")));
}

TEST_F(TestDriverStorage, ResetEmptiesOnlyFoldersOfTheirOwnBelowTheTemporaryFolder)
{
    // The home lies outside the temporary folder, as a user's does.
    QDir().mkpath(folder("tmp"));
    // The canonical path, since the expected messages below quote TMPDIR in full.
    const QString temporary = QFileInfo(folder("tmp")).canonicalFilePath();
    driverEnvironment.insert(QStringLiteral("TMPDIR"), temporary);
    const QString home = environment.home();
    const QString keys = writeFile(home + QStringLiteral("/.ssh/authorized_keys"), "key");
    const QString bashrc = writeFile(home + QStringLiteral("/.bashrc"), "shell");
    // The release build's service name, which the driver must refuse whatever it holds.
    const QString releaseService = QStringLiteral("app.orrilo.credentials");
    ASSERT_EQ(keychain.add(releaseService, QStringLiteral("installation-id"), "release"), Keychain::success);
    const QString diagnostics = temporary + QStringLiteral("/run/diagnostics");
    writeFile(diagnostics + QStringLiteral("/state.json"), "{}");
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), home + QStringLiteral("/.ssh"));
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnostics);
    // A file rather than a folder, and outside the temporary folder, so it is refused for where it
    // lies.
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), bashrc);
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), releaseService);

    const ProgramRun reset = run({QStringLiteral("reset")});

    EXPECT_EQ(reset.exitCode, 1);
    const QByteArray outside = ": it does not lie below the temporary folder " + temporary.toUtf8() + "\n";
    // The whole of stderr is compared: exactly these three refusals, in the order app support,
    // screenshots, keychain; the diagnostics folder below TMPDIR draws none.
    EXPECT_EQ(reset.standardError,
              "orrilo-test-driver: refused to reset ORRILO_TEST_APP_SUPPORT_DIR " + home.toUtf8() + "/.ssh" + outside
                  + "orrilo-test-driver: refused to reset ORRILO_TEST_SCREENSHOT_DIR " + bashrc.toUtf8() + outside
                  + "orrilo-test-driver: refused to reset ORRILO_TEST_KEYCHAIN_SERVICE app.orrilo.credentials: it is "
                    "the release build's keychain service\n");
    EXPECT_EQ(readFile(keys), QByteArray("key"));
    EXPECT_EQ(readFile(bashrc), QByteArray("shell"));
    // The release service's identifier is still there after the refusal.
    EXPECT_EQ(keychain.load(releaseService, QStringLiteral("installation-id")).data, QByteArray("release"));
    // What was not refused was still reset.
    EXPECT_TRUE(isEmptyFolder(diagnostics));
    EXPECT_TRUE(reset.standardOutput.contains("Removed the defaults suite " + suite.toUtf8()));
}

TEST_F(TestDriverStorage, SeedOnboardingRefusesOrrilosOwnSettingsDomain)
{
    driverEnvironment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("app.orrilo.Orrilo"));
    const ProgramRun seed = run({QStringLiteral("seed-onboarding"), QStringLiteral("demo")});
    EXPECT_EQ(seed.exitCode, 1);
    EXPECT_EQ(seed.standardError, QByteArray("orrilo-test-driver: refused to seed ORRILO_TEST_DEFAULTS_SUITE "
                                             "app.orrilo.Orrilo: it is Orrilo's own settings domain\n"));
    UserDefaults release = *UserDefaults::suite(QStringLiteral("app.orrilo.Orrilo"));
    release.synchronize();
    // Reading the real domain afterwards shows that the refused seed wrote nothing to it.
    EXPECT_FALSE(release.object(QStringLiteral("onboarding.autoResumeStep")));
}

TEST_F(TestDriverStorage, ResetWithNothingConfiguredIsWrongUsage)
{
    // Every ORRILO_TEST_ variable is removed, so the driver has nothing configured; exit 2 marks
    // wrong usage, set apart from 1 for a refused or failed action.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const QString& name : bare.keys())
        if (name.startsWith(QLatin1String("ORRILO_TEST_")))
            bare.remove(name);
    const ProgramRun reset = runDriver({QStringLiteral("reset")}, bare);
    EXPECT_EQ(reset.exitCode, 2);
    EXPECT_TRUE(reset.standardError.startsWith("orrilo-test-driver: nothing to reset"))
        << reset.standardError.toStdString();
}

TEST_F(TestDriverStorage, SeedOnboardingStoresAPendingResumeStep)
{
    UserDefaults defaults = *UserDefaults::suite(suite);
    // A completed flag that seeding is expected to clear.
    defaults.set(QStringLiteral("onboarding.quick.v3.completed"), true);

    const ProgramRun seed = run({QStringLiteral("seed-onboarding"), QStringLiteral("firstScreenshot")});

    EXPECT_EQ(seed.exitCode, 0) << seed.standardError.toStdString();
    defaults.synchronize();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("pending"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.autoResumeStep")), QStringLiteral("firstScreenshot"));
    EXPECT_FALSE(defaults.object(QStringLiteral("onboarding.quick.v3.completed")));

    // Without the suite, seed-onboarding is wrong usage (2) rather than a failure (1).
    driverEnvironment.remove(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"));
    const ProgramRun withoutSuite = run({QStringLiteral("seed-onboarding"), QStringLiteral("demo")});
    EXPECT_EQ(withoutSuite.exitCode, 2);
    EXPECT_TRUE(withoutSuite.standardError.contains("seed-onboarding needs ORRILO_TEST_DEFAULTS_SUITE"));
}

TEST_F(TestDriverStorage, InstallationIdentifierIsSetAndPrinted)
{
    const ProgramRun set =
        run({QStringLiteral("installation-id"), QStringLiteral("set"), QStringLiteral(" id-1234 \n")});
    EXPECT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    EXPECT_EQ(storedIdentifier(), QByteArray("id-1234"));

    const ProgramRun print = run({QStringLiteral("installation-id")});
    EXPECT_EQ(print.exitCode, 0) << print.standardError.toStdString();
    EXPECT_EQ(print.standardOutput, QByteArray("id-1234\n"));

    // Only blanks trims to empty: refused with exit 2, and the earlier identifier stays stored.
    const ProgramRun empty = run({QStringLiteral("installation-id"), QStringLiteral("set"), QStringLiteral("  ")});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(empty.standardError.startsWith("orrilo-test-driver: The installation identifier is empty.\n"));
    EXPECT_EQ(storedIdentifier(), QByteArray("id-1234"));

    // Both the print form and the set form need the service variable.
    driverEnvironment.remove(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("installation-id")},
          QStringList{QStringLiteral("installation-id"), QStringLiteral("set"), QStringLiteral("x")}}) {
        const ProgramRun withoutService = run(arguments);
        EXPECT_EQ(withoutService.exitCode, 2);
        EXPECT_TRUE(withoutService.standardError.startsWith(
            "orrilo-test-driver: ORRILO_TEST_KEYCHAIN_SERVICE must be set for release-test remote actions.\n"));
    }
    // An unknown subcommand is wrong usage.
    const ProgramRun wrong = run({QStringLiteral("installation-id"), QStringLiteral("get")});
    EXPECT_EQ(wrong.exitCode, 2);
}

TEST_F(TestDriverStorage, LoadStatePrintsTheRecordedState)
{
    // Before any state exists, load-state fails with 1 and names the missing file.
    const ProgramRun missing = run({QStringLiteral("load-state")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.standardError.contains("there is no " + folder("diagnostics").toUtf8() + "/state.json"));

    // State written by the app's own diagnostics writer into the fixture's folder, so load-state
    // reads what that writer produced.
    OrriloReleaseTestDiagnostics diagnostics(
        OrriloReleaseTestConfiguration({{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), folder("diagnostics")},
                                        {QStringLiteral("ORRILO_TEST_RUN_ID"), QStringLiteral("run-7")}}));
    diagnostics.update([](OrriloReleaseTestState& state) {
        state.onboardingVisible = true;
        state.onboardingCurrentStep = QStringLiteral("demo");
    });
    const ProgramRun load = run({QStringLiteral("load-state")});
    EXPECT_EQ(load.exitCode, 0) << load.standardError.toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(load.standardOutput).object();
    EXPECT_EQ(printed.value(QStringLiteral("runID")).toString(), QStringLiteral("run-7"));
    EXPECT_EQ(printed.value(QStringLiteral("onboardingCurrentStep")).toString(), QStringLiteral("demo"));
    EXPECT_TRUE(printed.value(QStringLiteral("onboardingVisible")).toBool());

    // A runID of the wrong type: the file parses as JSON but holds no state the driver accepts.
    writeFile(folder("diagnostics/state.json"), "{\"runID\": 3}");
    const ProgramRun broken = run({QStringLiteral("load-state")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.standardError.contains("holds no readable state"));

    // Without the diagnostics folder, load-state is wrong usage.
    driverEnvironment.remove(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"));
    EXPECT_EQ(run({QStringLiteral("load-state")}).exitCode, 2);
}
