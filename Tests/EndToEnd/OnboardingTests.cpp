/*
 * End-to-end checks of the onboarding at launch. Each test starts the bundle through AppProcess in
 * a fresh TestEnvironment and reads back its published state, tracked events and stored keys. Some
 * tests first prepare the defaults suite or run the separate test driver. The driver is given
 * app.environment, so its seed-onboarding, load-state, reset and installation-id commands work on
 * the same storage as the app. The last test also points analytics at a RecordingHttpServer and
 * checks the bodies of the launch's posts.
 */
#include "AppProcess.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "ProgramRun.h"
#include "RecordingHttpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString metadata(const QJsonObject& event, const char* key)
{
    // Yields an empty string when the event has no such metadata key or its value is not a string.
    return event.value(QStringLiteral("metadata")).toObject().value(QLatin1String(key)).toString();
}

// The test driver with the same storage variables as the application.
ProgramRun driver(const AppProcess& app, const QStringList& arguments)
{
    // Uses app.environment as it is at the call, so variables inserted into the app after
    // construction (as in the reset test) reach the driver too.
    return runProgram(QStringLiteral(ORRILO_TEST_DRIVER), arguments, app.environment);
}

// A UserDefaults for the suite the app uses, dereferenced without a check.
UserDefaults suiteOf(const AppProcess& app) { return *UserDefaults::suite(app.defaultsSuite()); }

} // namespace

TEST(Onboarding, AFirstLaunchShowsItAtTheWelcomeStepAndPublishesThePermissionsEachSecond)
{
    TestEnvironment environment;
    AppProcess app(environment);
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();

    const auto shown = app.events(QStringLiteral("onboarding_shown"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(metadata(shown[0], "mode"), QStringLiteral("auto"));
    auto state = app.state();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->onboardingVisible);
    EXPECT_EQ(state->onboardingCurrentStep, QStringLiteral("welcome"));
    EXPECT_EQ(state->onboardingState, QStringLiteral("pending"));
    EXPECT_TRUE(state->permissionState.screenRecordingGranted);
    // The fresh home has no Desktop folder yet, so that permission starts false.
    EXPECT_FALSE(state->permissionState.desktopFolderReadable);
    EXPECT_EQ(suiteOf(app).stringForKey(QStringLiteral("onboarding.autoResumeStep")), QStringLiteral("welcome"));

    // The Desktop folder appears: the next poll publishes it.
    QDir().mkpath(environment.home() + QStringLiteral("/Desktop"));
    // Up to 5 seconds for a later permission poll to publish the new folder.
    EXPECT_TRUE(app.waitFor(
        [&] {
            const auto current = app.state();
            return current && current->permissionState.desktopFolderReadable;
        },
        5000));
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.standardError().toStdString();
    // Quitting midway writes nothing: the onboarding is still due.
    EXPECT_EQ(suiteOf(app).stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("pending"));
}

TEST(Onboarding, ACompletionKeyKeepsItClosed)
{
    TestEnvironment environment;
    AppProcess app(environment);
    // Written before start: an older onboarding's completion key is enough to keep it closed.
    suiteOf(app).set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    EXPECT_TRUE(app.events(QStringLiteral("onboarding_shown")).isEmpty());
    const auto state = app.state();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->onboardingVisible);
    EXPECT_FALSE(state->onboardingCurrentStep.has_value());
    EXPECT_EQ(state->onboardingState, QStringLiteral("completed"));
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(Onboarding, ASeededStepIsWhereTheNextLaunchResumes)
{
    const struct
    {
        const char* seeded;
        const char* shownAt;
    } cases[] = {{"firstScreenshot", "firstScreenshot"}, {"demo", "demo"}, {"Demo", "welcome"}, {"later", "welcome"}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.seeded);
        TestEnvironment environment;
        AppProcess app(environment);
        // Even with an older version's completion key set, every case expects the onboarding
        // pending at its seeded step.
        suiteOf(app).set(QStringLiteral("onboarding.quick.v2.completed"), true);
        const ProgramRun seed = driver(app, {QStringLiteral("seed-onboarding"), QString::fromLatin1(testCase.seeded)});
        ASSERT_EQ(seed.exitCode, 0) << seed.standardError.toStdString();
        app.start();
        ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
        const auto state = app.state();
        ASSERT_TRUE(state);
        EXPECT_EQ(state->onboardingState, QStringLiteral("pending"));
        EXPECT_EQ(state->onboardingCurrentStep, QString::fromLatin1(testCase.shownAt));
        // The driver reads the same state.
        const ProgramRun load = driver(app, {QStringLiteral("load-state")});
        EXPECT_EQ(load.exitCode, 0);
        // The driver prints indented JSON, hence the spaces around the colon.
        EXPECT_TRUE(
            load.standardOutput.contains("\"onboardingCurrentStep\" : \"" + QByteArray(testCase.shownAt) + "\""))
            << load.standardOutput.toStdString();
        EXPECT_EQ(app.stop(SIGTERM), 0);
    }
}

TEST(Onboarding, ResetEmptiesTheRunsStorageAndASetIdentifierIsPostedAtTheNextLaunch)
{
    TestEnvironment environment;
    RecordingHttpServer server;
    AppProcess app(environment);
    // A service name unique to this run, so that its keychain entries are not shared with any
    // other run.
    const QString service = QStringLiteral("orrilo.e2e.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString support = environment.path(QStringLiteral("support"));
    const QString shots = environment.path(QStringLiteral("shots"));
    app.environment.insert(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), service);
    app.environment.insert(QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), support);
    app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), shots);
    app.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), server.baseURL());
    // Something in the screenshot folder that the reset must remove.
    writeFile(shots + QStringLiteral("/old.txt"), "x");
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    // Its two posts (the launch and the onboarding) have arrived before it stops.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(app.stop(SIGTERM), 0);
    // Both files must exist first, so that their absence after the reset shows it removed them.
    ASSERT_TRUE(QFileInfo::exists(app.diagnosticsFolder() + QStringLiteral("/state.json")));
    ASSERT_TRUE(QFileInfo::exists(suiteOf(app).filePath()));

    const ProgramRun reset = driver(app, {QStringLiteral("reset")});
    EXPECT_EQ(reset.exitCode, 0) << reset.standardError.toStdString();
    // The reset keeps each folder but leaves it empty, hidden entries included.
    for (const QString& folder : {support, shots, app.diagnosticsFolder()}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << folder.toStdString();
    }
    // The suite's file itself is deleted, not just emptied.
    EXPECT_FALSE(QFileInfo::exists(suiteOf(app).filePath()));

    const ProgramRun set =
        driver(app, {QStringLiteral("installation-id"), QStringLiteral("set"), QStringLiteral("e2e-installation-1")});
    ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    // Requests of the first launch are counted out, so the loop below checks only this launch's
    // two posts.
    const qsizetype before = server.requests().size();
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    ASSERT_TRUE(server.waitForRequests(before + 2)) << app.standardError().toStdString();
    EXPECT_EQ(app.stop(SIGTERM), 0);
    // Both posts of this launch (the launch and the onboarding) carry the identifier.
    for (qsizetype index = before; index < server.requests().size(); ++index)
        EXPECT_TRUE(server.requests().at(index).body.contains("\"installationId\":\"e2e-installation-1\""))
            << server.requests().at(index).body.toStdString();
    const ProgramRun print = driver(app, {QStringLiteral("installation-id")});
    // With no further argument the command prints the stored identifier followed by a newline.
    EXPECT_EQ(print.standardOutput, QByteArray("e2e-installation-1\n"));
}
