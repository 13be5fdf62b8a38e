#pragma once

#include "AppProcess.h"
#include "DBusDaemon.h"
#include "PrivateDisplay.h"
#include "ProgramRun.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

// A fresh user on an X server and a session bus of this test alone, with the folders a desktop
// session makes at the first login, and the real bundle in its own configuration: no test folder,
// so it watches where this desktop's screenshot tool saves.
struct DesktopToolRun
{
    static inline const QString island = QStringLiteral("Island");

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

    // Tells gnome-screenshot to save into `folder`, the way the user's settings are written: by the
    // settings service on the session bus, which has written its database once this returns.
    ProgramRun setGnomeScreenshotFolder(const QString& folder) const
    {
        return runProgram(QStringLiteral("gsettings"),
                          {QStringLiteral("set"), QStringLiteral("org.gnome.gnome-screenshot"),
                           QStringLiteral("auto-save-directory"), QStringLiteral("file://") + folder},
                          session());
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

    // xfce4-screenshooter takes the whole screen and offers to save it into `folder` under its own
    // name; the user accepts with Return. It then keeps that folder in its settings file.
    ::testing::AssertionResult saveWithXfceScreenshooter(const QString& folder)
    {
        QProcess tool;
        tool.setProcessEnvironment(session());
        tool.start(QStringLiteral("xfce4-screenshooter"), {QStringLiteral("-f"), QStringLiteral("-s"), folder});
        // The dialog can be focused once it is mapped; a busy machine may name it well before.
        QString dialog;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = display
                             .run(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^Save screenshot as")})
                             .section(QLatin1Char('\n'), 0, 0)
                             .trimmed();
                return !dialog.isEmpty();
            },
            20000);
        if (!shown)
            return ::testing::AssertionFailure() << "no save dialog";
        display.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        if (!QTest::qWaitFor(
                [&] {
                    return display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed()
                           == dialog;
                },
                10000))
            return ::testing::AssertionFailure() << "the save dialog does not hold the keyboard";
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
            return ::testing::AssertionFailure() << tool.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // What a failure report shows of a folder: each entry with its size and times.
    static QString folderListing(const QString& folder)
    {
        QStringList entries;
        const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : infos)
            entries.append(QStringLiteral("%1 (%2 bytes, born %3, modified %4)")
                               .arg(info.fileName())
                               .arg(info.size())
                               .arg(info.birthTime().toString(Qt::ISODateWithMs),
                                    info.lastModified().toString(Qt::ISODateWithMs)));
        return folder + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }

    // The screenshot at `path` reported for the `count`th time, and the island showing it.
    ::testing::AssertionResult waitForIsland(const QString& path, int count = 1)
    {
        if (!app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).count(path) >= count; },
                         15000))
            return ::testing::AssertionFailure()
                   << "not reported: " << path.toStdString() << "; reported: "
                   << app.eventPaths(QStringLiteral("screenshot_detected")).join(QStringLiteral(", ")).toStdString()
                   << "; ignored as duplicates: "
                   << app.eventPaths(QStringLiteral("screenshot_duplicate_ignored"))
                          .join(QStringLiteral(", "))
                          .toStdString()
                   << "\nfolder: " << folderListing(QFileInfo(path).path()).toStdString() << "\napplication's log:\n"
                   << app.standardError().right(4000).toStdString();
        if (!app.waitFor(
                [&] {
                    const auto state = app.state();
                    return state && state->latestScreenshotPath == path && display.visibleWindows(island).size() == 1;
                },
                10000))
            return ::testing::AssertionFailure() << "no island for " << path.toStdString();
        return ::testing::AssertionSuccess();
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

inline ::testing::AssertionResult installed(const char* program)
{
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
        return ::testing::AssertionFailure() << program << " is missing: scripts/install-deps --tests installs it";
    return ::testing::AssertionSuccess();
}

inline QRegularExpression anchored(const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
}
