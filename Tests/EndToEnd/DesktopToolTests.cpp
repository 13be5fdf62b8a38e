#include "AppProcess.h"
#include "DBusDaemon.h"
#include "PrivateDisplay.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString island = QStringLiteral("Island");

// A fresh user on an X server and a session bus of this test alone, with the folders a desktop
// session makes at the first login, and the real bundle in its own configuration: no test folder,
// so it watches where this desktop's screenshot tool saves.
struct DesktopToolRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    // The services these tools use on a desktop: the settings databases of GNOME and Xfce, and
    // Flameshot's own.
    DBusDaemon bus{QStringList{QStringLiteral("ca.desrt.dconf"), QStringLiteral("org.xfce.Xfconf"),
                               QStringLiteral("org.flameshot.Flameshot")}};
    AppProcess app{environment};
    QString pictures = environment.home() + QStringLiteral("/Pictures");

    // The tools' helpers that the bus started on demand (settings services, KDE's shortcut
    // service, ...) do not outlive the test: each is ended by its process id.
    ~DesktopToolRun()
    {
        const QList<qint64> helpers = bus.clientProcessIds();
        for (const qint64 process : helpers)
            ::kill(pid_t(process), SIGTERM);
        QTest::qWaitFor(
            [&] {
                for (const qint64 process : helpers) {
                    if (::kill(pid_t(process), 0) == 0)
                        return false;
                }
                return true;
            },
            5000);
        for (const qint64 process : helpers) {
            if (::kill(pid_t(process), 0) == 0)
                ::kill(pid_t(process), SIGKILL);
        }
    }

    // The environment the desktop's programs run in.
    QProcessEnvironment session() const
    {
        QProcessEnvironment variables = display.environment(app.environment);
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return variables;
    }

    ::testing::AssertionResult makeUserFolders() const
    {
        const ProgramRun run = runProgram(QStringLiteral("xdg-user-dirs-update"), {}, session());
        if (run.exitCode != 0 || !QFileInfo(pictures).isDir())
            return ::testing::AssertionFailure() << "xdg-user-dirs-update: " << run.standardError.toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult start(const QString& desktop = QString())
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return ::testing::AssertionFailure() << "no private display or bus";
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
        if (desktop.isEmpty())
            app.environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        else
            app.environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        app.start();
        if (!app.waitUntilReady())
            return ::testing::AssertionFailure() << app.standardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Runs the tool to its end in `folder` (scrot saves where it runs).
    ProgramRun runTool(const QString& program, const QStringList& arguments, const QString& folder = QString()) const
    {
        QProcess process;
        process.setProcessEnvironment(session());
        process.setWorkingDirectory(folder.isEmpty() ? environment.home() : folder);
        process.start(program, arguments);
        ProgramRun run;
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        else
            process.kill();
        run.standardOutput = process.readAllStandardOutput();
        run.standardError = process.readAllStandardError();
        return run;
    }

    // The one screenshot the application reported, once it did; it must lie in `folder` and be
    // named as `name` says.
    ::testing::AssertionResult waitForScreenshot(const QString& folder, const QRegularExpression& name)
    {
        QStringList paths;
        const bool reported = app.waitFor(
            [&] {
                paths = app.eventPaths(QStringLiteral("screenshot_detected"));
                return !paths.isEmpty();
            },
            15000);
        if (!reported) {
            QStringList present;
            for (const QString& entry : QDir(folder).entryList(QDir::Files))
                present.append(entry);
            return ::testing::AssertionFailure()
                   << "nothing reported; the folder holds: " << present.join(QStringLiteral(", ")).toStdString();
        }
        const QFileInfo shot(paths.first());
        if (paths.size() != 1 || shot.absolutePath() != QDir::cleanPath(folder)
            || !name.match(shot.completeBaseName()).hasMatch())
            return ::testing::AssertionFailure() << "reported: " << paths.join(QStringLiteral(", ")).toStdString();
        if (!app.waitFor([&] { return display.visibleWindows(island).size() == 1; }, 10000))
            return ::testing::AssertionFailure() << "no island for " << shot.filePath().toStdString();
        return ::testing::AssertionSuccess();
    }
};

::testing::AssertionResult installed(const char* program)
{
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
        return ::testing::AssertionFailure() << program << " is missing: scripts/install-deps --tests installs it";
    return ::testing::AssertionSuccess();
}

QRegularExpression anchored(const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
}

} // namespace

TEST(DesktopTools, GnomeScreenshotSavesIntoPicturesUnderItsOwnName)
{
    ASSERT_TRUE(installed("gnome-screenshot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("gnome-screenshot"), {});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(
        run.waitForScreenshot(run.pictures, anchored("Screenshot from \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, GnomeScreenshotsFolderSettingIsReadFromTheSettingsDatabase)
{
    ASSERT_TRUE(installed("gnome-screenshot"));
    ASSERT_TRUE(installed("gsettings"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString shots = run.environment.home() + QStringLiteral("/Shots");
    QDir().mkpath(shots);
    // Written the way the user's settings are: by the settings service on the session bus.
    const ProgramRun set = runProgram(QStringLiteral("gsettings"),
                                      {QStringLiteral("set"), QStringLiteral("org.gnome.gnome-screenshot"),
                                       QStringLiteral("auto-save-directory"), QStringLiteral("file://") + shots},
                                      run.session());
    ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(run.environment.configHome() + QStringLiteral("/dconf/user")); }, 10000));
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("gnome-screenshot"), {});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(shots, anchored("Screenshot from \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, FlameshotSavesIntoItsSavePath)
{
    ASSERT_TRUE(installed("flameshot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString shots = run.environment.home() + QStringLiteral("/Flameshot");
    QDir().mkpath(shots);
    // As Flameshot's settings dialog writes a fixed save path.
    writeFile(run.environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + shots.toUtf8() + "\nsavePathFixed=true\n");
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("flameshot"), {QStringLiteral("full")});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(shots, anchored("\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}(_\\d+)?")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, ScrotSavesWhereItRunsUnderItsOwnName)
{
    ASSERT_TRUE(installed("scrot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("scrot"), {}, run.pictures);
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(run.pictures, anchored("\\d{4}-\\d{2}-\\d{2}-\\d{6}_\\d+x\\d+_scrot")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, XfceScreenshooterSavesIntoItsFolderOnXfce)
{
    ASSERT_TRUE(installed("xfce4-screenshooter"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start(QStringLiteral("XFCE")));
    // The tool offers its own name in its save dialog; the user accepts it with Return.
    QProcess tool;
    tool.setProcessEnvironment(run.session());
    tool.start(QStringLiteral("xfce4-screenshooter"), {QStringLiteral("-f"), QStringLiteral("-s"), run.pictures});
    QString dialog;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = run.display
                         .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                          QStringLiteral("^Save screenshot as")})
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
            return !dialog.isEmpty();
        },
        20000));
    run.display.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return run.display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed() == dialog;
        },
        10000));
    run.display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(tool.waitForFinished(30000)) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(run.waitForScreenshot(run.pictures, anchored("Screenshot_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, SpectacleSavesIntoItsFolderOnKde)
{
    // Spectacle brings much of KDE with it and is no test package; it runs here where installed.
    if (QStandardPaths::findExecutable(QStringLiteral("spectacle")).isEmpty())
        GTEST_SKIP() << "Spectacle (package kde-spectacle) is not installed";
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start(QStringLiteral("KDE")));
    const ProgramRun tool =
        run.runTool(QStringLiteral("spectacle"),
                    {QStringLiteral("--background"), QStringLiteral("--nonotify"), QStringLiteral("--fullscreen")});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(run.pictures, anchored("Screenshot_\\d{8}_\\d{6}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
