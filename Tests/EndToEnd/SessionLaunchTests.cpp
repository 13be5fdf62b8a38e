#include "DesktopSessionRun.h"
#include "OrriloPlatform/Desktop/LoginItem.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

// Launches of the application in a full session: one runs per session, however often it is started.

namespace {

using Desktop = DesktopSession::Desktop;

const QString island = QStringLiteral("Island");

// The programs of the session Plasma's session manager saved at the last logout, as it restores
// them at the next login.
QStringList savedPrograms(const QString& configHome)
{
    QFile file(configHome + QStringLiteral("/ksmserverrc"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList programs;
    bool inSession = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inSession = line == QLatin1String("[Session: saved at previous logout]");
        else if (inSession && line.startsWith(QLatin1String("program")))
            programs << line.section(QLatin1Char('='), 1);
    }
    return programs;
}

// The user turned "Launch at login" on in an earlier session: the setting, in the settings of the
// Orrilo the test starts and in those of the one the login starts (its own configuration), and the
// login item it made.
::testing::AssertionResult launchesAtLogin(const DesktopSessionRun& run)
{
    const MainBundle bundle = MainBundle::forExecutable(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE));
    for (const QString& suiteName : {run.app.defaultsSuite(), bundle.bundleIdentifier()}) {
        std::optional<UserDefaults> suite = UserDefaults::suite(suiteName);
        if (!suite)
            return ::testing::AssertionFailure() << "no settings named " << suiteName.toStdString();
        suite->set(QStringLiteral("settings.launchAtLogin"), true);
    }
    QString error;
    if (!LoginItem(bundle).registerItem(&error))
        return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// A second launch, from the menu or a login that starts it twice, brings the running one forward
// (its island shows) and ends with success; one icon stays in the tray.
TEST(XfceSession, ASecondLaunchBringsTheRunningOneForwardAndEnds)
{
    DesktopSessionRun run(Desktop::xfce);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    ASSERT_TRUE(run.startApp());
    ASSERT_TRUE(run.app.waitFor([&] { return run.trayIcon().has_value(); }, 20000));
    EXPECT_TRUE(run.display.visibleWindows(island).isEmpty());

    AppProcess second(run.environment);
    second.useDesktopSession(run.session.environmentFor(second.environment), run.bus.address(),
                             DesktopSession::currentDesktop(Desktop::xfce));
    second.start();
    EXPECT_EQ(second.waitForExit(30000), 0) << second.standardError().toStdString();
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(island).size() == 1; }))
        << run.app.standardError().toStdString();
    EXPECT_TRUE(run.app.isRunning());
    EXPECT_EQ(run.session.registeredItems().size(), 1);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Two launches at the same moment, as a login's autostart beside a restored session would start
// them: one runs, the other ends with success.
TEST(XfceSession, TwoLaunchesAtOnceLeaveOneRunning)
{
    DesktopSessionRun run(Desktop::xfce);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    AppProcess other(run.environment);
    for (AppProcess* app : {&run.app, &other})
        app->useDesktopSession(run.session.environmentFor(app->environment), run.bus.address(),
                               DesktopSession::currentDesktop(Desktop::xfce));
    run.app.start();
    other.start();
    ASSERT_TRUE(run.app.waitFor([&] { return run.app.isRunning() != other.isRunning(); }, 30000))
        << run.app.standardError().toStdString() << other.standardError().toStdString();
    AppProcess& ended = run.app.isRunning() ? other : run.app;
    AppProcess& running = run.app.isRunning() ? run.app : other;
    EXPECT_EQ(ended.waitForExit(), 0);
    ASSERT_TRUE(running.waitUntilReady());
    EXPECT_TRUE(running.waitFor([&] { return run.session.registeredItems().size() == 1; }, 20000));
    // Still one, once the running one's launch is done.
    EXPECT_TRUE(running.isRunning());
    EXPECT_EQ(running.stop(SIGTERM), 0);
}

// With "Launch at login" on, Plasma's session restore must bring no second Orrilo beside the one
// its login item starts: the session Plasma saves at logout, whose programs it restores at the next
// login, holds a Qt window left open and no Orrilo.
TEST(PlasmaSession, TheSessionSavedAtLogoutHoldsNoOrrilo)
{
    DesktopSessionRun run(Desktop::plasma);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    // The user turns "Launch at login" on, and leaves a window of another Qt program open.
    ASSERT_TRUE(launchesAtLogin(run));
    ASSERT_TRUE(run.startApp());
    QProcess& window = run.startProgram(QStringLiteral(ORRILO_TEST_DROP_TARGET), {run.home + QStringLiteral("/drops")});
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(QStringLiteral("Drop Target")).size() == 1; }))
        << window.readAllStandardError().toStdString();
    ASSERT_TRUE(
        run.app.waitFor([&] { return run.session.notifierItemFrame(DesktopSessionRun::itemId).has_value(); }, 30000));

    run.session.logOut();
    // The window that took part shows the session was saved.
    const QStringList saved = savedPrograms(run.environment.configHome());
    EXPECT_TRUE(saved.contains(QStringLiteral(ORRILO_TEST_DROP_TARGET)))
        << saved.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE)));
}

// With "Launch at login" on, each later login runs one Orrilo: its login item starts it, and
// Plasma's session manager, restoring the session it saved at the logout before (a Qt window
// left open), brings none beside it; twice over, as the second login's session is saved again.
TEST(PlasmaSession, EachLoginAfterTheFirstRunsOneOrrilo)
{
    DesktopSessionRun run(Desktop::plasma);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    ASSERT_TRUE(launchesAtLogin(run));
    ASSERT_TRUE(run.startApp());
    ASSERT_TRUE(run.session.start(QStringLiteral(ORRILO_TEST_DROP_TARGET), {run.home + QStringLiteral("/drops")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(QStringLiteral("Drop Target")).size() == 1; }));
    ASSERT_TRUE(
        run.app.waitFor([&] { return run.session.notifierItemFrame(DesktopSessionRun::itemId).has_value(); }, 30000));
    run.session.logOut();

    for (const char* login : {"the second login", "the third login"}) {
        SCOPED_TRACE(login);
        DesktopSession session(Desktop::plasma, run.display, run.environment, run.bus.address());
        ASSERT_TRUE(session.isRunning()) << session.describe().toStdString();
        const auto orrilos = [&] { return session.processesOf(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE)).size(); };
        // The login item's Orrilo, and the restored window: the session restore has run.
        EXPECT_TRUE(run.app.waitFor([&] { return orrilos() > 0; }, 60000)) << session.describe().toStdString();
        EXPECT_TRUE(run.app.waitFor(
            [&] { return run.display.visibleWindows(QStringLiteral("Drop Target")).size() == 1; }, 60000))
            << session.describe().toStdString();
        EXPECT_TRUE(run.app.waitFor([&] { return session.registeredItems().size() == 1; }, 30000))
            << session.registeredItems().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(orrilos(), 1);
        session.logOut();
    }
}
