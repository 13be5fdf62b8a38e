/*
 * End-to-end checks of the bundle's start. Each of the first two tests builds a TestEnvironment,
 * prepares defaults suites, starts the bundle through AppProcess and waits for its launch. It then
 * reads back the published state and tracked events, stops the process with a signal and inspects
 * the suite. Checks on the suite come after stop(). The second test runs the bundle twice on one
 * environment, editing stored values between the runs. The third never starts the bundle: it asks
 * ldd what the executable links.
 */
#include "AppProcess.h"
#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

TEST(Launch, RecordsTheLaunchAndStoresTheSettingsThenStopsCleanlyOnSIGTERM)
{
    TestEnvironment environment;
    // The former product's settings are carried over where the current suite lacks them.
    UserDefaults former = *UserDefaults::suite(QStringLiteral("app.velmora.Velmora"));
    // The former suite holds islandSize and maxHistory; the current suite holds only maxHistory
    // 15. So after the run islandSize comes over as medium, while maxHistory stays 15 rather than
    // 40: a value already in the current suite wins.
    former.setValues({{QStringLiteral("settings.islandSize"), QStringLiteral("medium")},
                      {QStringLiteral("settings.maxHistory"), qlonglong(40)}});
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
    suite.set(QStringLiteral("settings.maxHistory"), qlonglong(15));

    AppProcess app(environment);
    // A second of slack, so that launchedAt, taken by the child after this reading, still passes
    // the EXPECT_GE below if its clock reading is coarser than this one.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // "-platform offscreen" needs no display. "--custom value" is an argument the program does not
    // use, and the launch event must still record it after the executable's path.
    app.start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--custom"),
               QStringLiteral("value")});
    // On failure the child's standard error is printed with the assertion.
    ASSERT_TRUE(app.waitUntilLaunched()) << app.standardError().toStdString();

    const auto state = app.state();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->appVersion, QStringLiteral(ORRILO_EXPECTED_VERSION));
    ASSERT_TRUE(state->launchedAt.has_value());
    EXPECT_GE(*state->launchedAt, before);
    EXPECT_EQ(state->onboardingState, QStringLiteral("pending"));
    EXPECT_EQ(state->runID, QStringLiteral("e2e"));

    const auto launches = app.events(QStringLiteral("app_launched"));
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("arguments")).toString(),
              QStringLiteral(ORRILO_BUNDLE_EXECUTABLE) + QStringLiteral(" -platform offscreen --custom value"));

    // Exit code 0 after SIGTERM means the program ended normally on the signal rather than being
    // killed by it.
    EXPECT_EQ(app.stop(SIGTERM), 0);
    // The version macro is a string literal, so it joins the surrounding literals at compile time.
    EXPECT_TRUE(app.standardError().contains("Tracked event: app_launched [appVersion=" ORRILO_EXPECTED_VERSION "]"));

    EXPECT_EQ(suite.stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("pending"));
    EXPECT_EQ(suite.stringForKey(QStringLiteral("settings.islandSize")), QStringLiteral("medium"));
    EXPECT_EQ(suite.integerForKey(QStringLiteral("settings.maxHistory")), 15);
    // Keys that neither suite held are written with values of their own: island on, 30.0 seconds,
    // no launch at login, "auto" location detection.
    EXPECT_EQ(suite.object(QStringLiteral("settings.islandEnabled")), QVariant(true));
    EXPECT_EQ(suite.object(QStringLiteral("settings.islandDurationSeconds")), QVariant(30.0));
    EXPECT_EQ(suite.object(QStringLiteral("settings.launchAtLogin")), QVariant(false));
    EXPECT_EQ(suite.stringForKey(QStringLiteral("settings.detectLocationMode")), QStringLiteral("auto"));
}

TEST(Launch, ASecondStartReadsBackWhatTheFirstStoredAndNormalisesWrongTypes)
{
    TestEnvironment environment;
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
    {
        // The first run lives in its own scope, so its AppProcess is gone before the stored values
        // are edited and the second run starts.
        AppProcess first(environment);
        first.start();
        ASSERT_TRUE(first.waitUntilLaunched()) << first.standardError().toStdString();
        // SIGINT must end the program as cleanly as SIGTERM.
        EXPECT_EQ(first.stop(SIGINT), 0);
    }
    // Between the runs: a completed onboarding, a changed setting and a value of the wrong type.
    suite.setValues({{QStringLiteral("onboarding.quick.v3.completed"), true},
                     {QStringLiteral("settings.islandSize"), QStringLiteral("large")},
                     {QStringLiteral("settings.islandDurationSeconds"), QStringLiteral("10")},
                     {QStringLiteral("settings.maxHistory"), qlonglong(0)}});

    AppProcess second(environment);
    second.start();
    ASSERT_TRUE(second.waitUntilLaunched()) << second.standardError().toStdString();
    EXPECT_EQ(second.state()->onboardingState, QStringLiteral("completed"));
    EXPECT_EQ(second.stop(SIGTERM), 0);

    EXPECT_EQ(suite.stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("completed"));
    EXPECT_EQ(suite.stringForKey(QStringLiteral("settings.islandSize")), QStringLiteral("large"));
    // The string "10" has the wrong type and is not parsed: it is replaced by 30.0, the same value
    // a fresh suite gets.
    EXPECT_EQ(suite.object(QStringLiteral("settings.islandDurationSeconds")), QVariant(30.0));
    // A stored maxHistory of 0 comes back as 1.
    EXPECT_EQ(suite.object(QStringLiteral("settings.maxHistory")), QVariant(qlonglong(1)));
    // Launch events of both runs accumulate in the same environment: one from each run.
    EXPECT_EQ(second.events(QStringLiteral("app_launched")).size(), 2);
}

// What only later work needs is loaded with that work, from the bundle's plugins: none of it is
// linked into the program, where the dynamic loader would map and relocate it before the tray icon.
TEST(Launch, TheProgramLoadsNoneOfWhatOnlyLaterWorkNeeds)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(ORRILO_BUNDLE_EXECUTABLE)});
    // Up to 30 seconds for ldd to finish.
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QByteArray loaded = ldd.readAllStandardOutput();
    // A library the program surely links, so that empty or failed output cannot let the absence
    // checks below pass.
    ASSERT_TRUE(loaded.contains("libQt6Widgets")) << loaded.toStdString();
    const struct
    {
        const char* library;
        const char* neededFor;
    } later[] = {
        {"libsecret-1", "the keychain"},
        {"libQt6Network", "analytics posts"},
        {"libgssapi_krb5", "analytics posts (Qt Network)"},
        {"libproxy", "analytics posts (Qt Network)"},
        {"libheif", "HEIC pictures"},
        {"libpoppler", "PDF files"},
    };
    // Each check is a substring match, so any version suffix of the library's file name is caught.
    for (const auto& library : later)
        EXPECT_FALSE(loaded.contains(library.library))
            << library.library << " is loaded at start; only " << library.neededFor << " need it";
    // The features must still ship, as plugins under Contents/PlugIns.
    for (const char* plugin : {"liborrilo-secret-service.so", "liborrilo-http-post.so"})
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(ORRILO_BUNDLE_DIR "/Contents/PlugIns/") + QLatin1String(plugin)))
            << plugin;
}
