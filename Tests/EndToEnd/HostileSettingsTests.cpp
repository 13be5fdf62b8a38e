/*
 * Launches the real bundle on a private X display with its own D-Bus daemon, after replacing the
 * user's folder settings file with a FIFO. It checks that startup still reaches the ready state.
 * It then checks that a screenshot saved into the home Pictures folder is reported with that
 * folder as its location.
 */
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "HostileFiles.h"
#include "PrivateDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

// The real bundle in its own configuration (no test folder) for a user whose folder settings are
// a FIFO: a plain read of them would wait for a writer for good.
TEST(HostileSettings, AFifoAsTheUsersFolderSettingsStallsNeitherTheLaunchNorTheScreenshots)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("scrot")).isEmpty())
        << "scrot is missing: scripts/install-deps --tests installs it";
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    ASSERT_FALSE(display.name().isEmpty());
    ASSERT_FALSE(bus.address().isEmpty());
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    QDir().mkpath(environment.configHome());
    const QString fifo = HostileFiles::fifo(environment.configHome() + QStringLiteral("/user-dirs.dirs"));
    // The path must not be a regular file, which shows the helper left a FIFO there and not a
    // plain settings file that would read normally.
    ASSERT_FALSE(QFileInfo(fifo).isFile());

    AppProcess app(environment);
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // Without this variable the app picks its watched folder by its own rules, which is what the
    // FIFO has to get in the way of.
    app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    app.environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();

    // The usual Pictures folder is watched: a screenshot saved there shows.
    QProcess scrot;
    QProcessEnvironment session = display.environment(app.environment);
    // scrot gets the same display and bus as the app but not the Qt platform setting.
    session.remove(QStringLiteral("QT_QPA_PLATFORM"));
    scrot.setProcessEnvironment(session);
    // With no file name given, scrot saves its picture in its working directory, so this puts the
    // screenshot in Pictures.
    scrot.setWorkingDirectory(pictures);
    scrot.start(QStringLiteral("scrot"), {});
    ASSERT_TRUE(scrot.waitForFinished(30000));
    ASSERT_EQ(scrot.exitCode(), 0) << scrot.readAllStandardError().toStdString();
    QStringList paths;
    ASSERT_TRUE(app.waitFor(
        [&] {
            paths = app.eventPaths(QStringLiteral("screenshot_detected"));
            return !paths.isEmpty();
        },
        15000));
    // The detected file's folder must be the usual Pictures folder, so reaching the ready state
    // alone does not pass the test.
    EXPECT_EQ(QFileInfo(paths.first()).absolutePath(), pictures);
    EXPECT_EQ(app.stop(SIGTERM), 0);
}
