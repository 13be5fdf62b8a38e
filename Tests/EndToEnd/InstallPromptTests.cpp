/*
 * Drives the install prompt through real X windows and keyboard input. The fixture copies the
 * built bundle into a Downloads folder and starts it inside a private mount namespace, where
 * everything but the test's root folder is read-only. xdotool finds each alert by its exact title,
 * waits until it holds the keyboard and presses a key. The app's recorded events, standard error
 * and the files under the home Applications folder then show whether the move was deferred, done
 * or failed.
 */
#include "AppProcess.h"
#include "OrriloPlatform/Files/FileCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs a tool for at most ten seconds and returns its trimmed standard output, with standard error
// thrown away. A tool that hangs is killed and yields an empty string, the same result as no
// output.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Polls for up to fifteen seconds for a visible window whose name matches the title exactly. The
// regex is anchored and escaped, so a title that merely contains it, or holds regex characters,
// does not match. Only the first id is kept when several match, and an empty string means none
// appeared.
QString waitForWindow(const QString& title)
{
    QString id;
    // The caller checks for an empty identifier.
    (void)QTest::qWaitFor(
        [&] {
            id = runTool(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
                     .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        },
        15000);
    return id;
}

bool windowExists(const QString& window)
{
    // xwininfo prints "IsViewable" only for a mapped, viewable window, so an unmapped or destroyed
    // window gives false.
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QStringLiteral("IsViewable"));
}

// Answers an alert with one key, pressed once the alert holds the keyboard; true when the alert
// went away.
bool answer(const QString& window, const QString& key)
{
    // The key goes to whichever window has the focus, so it is pressed only after the focused
    // window is the alert itself.
    const bool focused = QTest::qWaitFor(
        [&] { return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}) == window; }, 10000);
    if (!focused) {
        ADD_FAILURE() << "the alert did not take the keyboard";
        return false;
    }
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    // Returns false when the alert is still viewable after five seconds.
    return QTest::qWaitFor([&] { return !windowExists(window); }, 5000);
}

// Whether this machine lets a test give a process a private, read-only view of the file system.
bool canIsolateFileSystem()
{
    // Tries the same remount the fixture uses in a throwaway namespace. The exit code is zero only
    // when unshare, the private remount and the read-only remount all succeed.
    return QProcess::execute(QStringLiteral("unshare"),
                             {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount --make-rprivate / && mount -o remount,bind,ro /")})
           == 0;
}

// The process whose executable is `path`, if one runs.
std::optional<pid_t> processRunning(const QString& path)
{
    // Each numeric /proc entry is a process. Its exe link points to the running executable, and
    // the first process whose target equals the path is returned. Entries whose link cannot be
    // read give an empty target and never match.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = pid_t(entry.toInt(&isNumber));
        if (isNumber && QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget() == path)
            return pid;
    }
    return std::nullopt;
}

// A copy of Orrilo.app in a Downloads folder, started with the install prompt allowed, where the
// whole file system is read-only but the test's own folder, which holds the home folder.
struct InstallFixture
{
    // Members are initialised in declaration order, so the environment must come first: the paths
    // and the app below are built from it.
    TestEnvironment environment;
    QString bundle = environment.path(QStringLiteral("Downloads/Orrilo.app"));
    QString homeApplications = environment.home() + QStringLiteral("/Applications");
    QString installed = homeApplications + QStringLiteral("/Orrilo.app");
    AppProcess app{environment};

    InstallFixture()
    {
        QDir().mkpath(environment.path(QStringLiteral("Downloads")));
        QString error;
        // A failed copy is recorded but does not stop the fixture, so the test goes on with
        // whatever bundle is there.
        EXPECT_TRUE(FileCopy::copyItem(QStringLiteral(ORRILO_BUNDLE_DIR), bundle, &error)) << error.toStdString();
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("ORRILO_TEST_ENABLE_INSTALL_PROMPT"), QStringLiteral("1"));
    }

    // Fills the install location with content unlike the real bundle. A later check can then tell
    // whether the whole earlier copy was replaced (marker gone, Info.plist matches) or kept (both
    // as written here).
    void placeEarlierCopy()
    {
        writeFile(installed + QStringLiteral("/Contents/Info.plist"), "earlier");
        writeFile(installed + QStringLiteral("/Contents/earlier-marker"), "1");
    }

    void start(const QStringList& readOnlyFolders = {})
    {
        // Making the mounts private keeps the changes out of the host's namespace. Binding the
        // test root onto itself turns it into its own mount, so it stays writable when the root is
        // remounted read-only.
        QString script = QStringLiteral("mount --make-rprivate / && mount --bind \"$1\" \"$1\" && "
                                        "mount -o remount,bind,ro /");
        for (const QString& folder : readOnlyFolders)
            script += QStringLiteral(" && mount --bind '%1' '%1' && mount -o remount,bind,ro '%1'").arg(folder);
        // exec makes the app take the shell's place, so the process that AppProcess watches is the
        // app itself.
        script += QStringLiteral(" && exec \"$2\"");
        app.executable = QStringLiteral("unshare");
        // After the script, "sh" fills $0, the test root is $1 and the bundle's executable is $2.
        app.start({QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                   environment.root(), bundle + QStringLiteral("/Contents/MacOS/orrilo")});
    }

    // Space-separated names of every recorded event, used only in failure messages.
    std::string eventNames() const
    {
        QStringList names;
        for (const QJsonObject& event : app.events())
            names << event.value(QStringLiteral("name")).toString();
        return names.join(QLatin1Char(' ')).toStdString();
    }

    // Names of the install prompt's events in the order they were recorded, so a test can check
    // both which ones happened and their order.
    QStringList promptEvents() const
    {
        QStringList names;
        for (const QJsonObject& event : app.events())
            if (event.value(QStringLiteral("name")).toString().startsWith(QStringLiteral("install_prompt_")))
                names << event.value(QStringLiteral("name")).toString();
        return names;
    }
};

} // namespace

TEST(InstallPrompt, NotNowDefersAndTheLaunchGoesOn)
{
    // Both the X display and a working namespace remount are needed. Without them the test is
    // skipped, not failed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !canIsolateFileSystem())
        GTEST_SKIP() << "needs the test session's X display and mount namespaces";
    InstallFixture fixture;
    fixture.start();
    const QString prompt = waitForWindow(QStringLiteral("Move Orrilo to Applications?"));
    ASSERT_FALSE(prompt.isEmpty()) << fixture.app.standardError().toStdString();
    // The window appearing is not enough: the app's own state must also report the prompt as
    // visible.
    ASSERT_TRUE(fixture.app.waitFor([&] { return fixture.app.state() && fixture.app.state()->installPromptVisible; }));
    const auto shown = fixture.app.events(QStringLiteral("install_prompt_shown"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("bundlePath")).toString(),
              fixture.bundle);

    // Escape answers "not now". The launch must then go on to the ready state in the same process.
    ASSERT_TRUE(answer(prompt, QStringLiteral("Escape")));
    ASSERT_TRUE(fixture.app.waitUntilReady()) << fixture.app.standardError().toStdString();
    EXPECT_FALSE(fixture.app.state()->installPromptVisible);
    EXPECT_EQ(fixture.promptEvents(), (QStringList{"install_prompt_shown", "install_prompt_deferred"}));
    // A deferred prompt must not even create the Applications folder.
    EXPECT_FALSE(QFileInfo::exists(fixture.homeApplications));
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
}

TEST(InstallPrompt, MovingPutsACompleteCopyInTheHomeApplicationsAndStartsIt)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !canIsolateFileSystem())
        GTEST_SKIP() << "needs the test session's X display and mount namespaces";
    InstallFixture fixture;
    fixture.placeEarlierCopy();
    fixture.start();
    const QString prompt = waitForWindow(QStringLiteral("Move Orrilo to Applications?"));
    ASSERT_FALSE(prompt.isEmpty()) << fixture.app.standardError().toStdString();
    ASSERT_TRUE(answer(prompt, QStringLiteral("Return")));

    // After a successful move the first instance exits.
    ASSERT_TRUE(fixture.app.waitFor([&] { return !fixture.app.isRunning(); }, 15000));
    EXPECT_EQ(fixture.promptEvents(), (QStringList{"install_prompt_shown", "install_prompt_move_succeeded"}));
    EXPECT_EQ(fixture.app.events(QStringLiteral("install_prompt_move_succeeded"))[0]
                  .value(QStringLiteral("metadata"))
                  .toObject()
                  .value(QStringLiteral("destinationPath"))
                  .toString(),
              fixture.installed);
    // The home folder's Applications is the only one tried.
    EXPECT_FALSE(fixture.app.standardError().contains("Failed to copy app bundle to "))
        << fixture.app.standardError().toStdString();
    // The second phase never ran in the first instance.
    EXPECT_TRUE(fixture.app.events(QStringLiteral("release_test_request_check")).isEmpty());

    // A whole copy replaced the earlier one, and the copy runs.
    EXPECT_EQ(readFile(fixture.installed + QStringLiteral("/Contents/Info.plist")),
              readFile(fixture.bundle + QStringLiteral("/Contents/Info.plist")));
    EXPECT_FALSE(QFileInfo::exists(fixture.installed + QStringLiteral("/Contents/earlier-marker")));
    // Hidden entries are listed too, so a temporary or leftover item beside the bundle would fail
    // this.
    EXPECT_EQ(QDir(fixture.homeApplications).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Orrilo.app")});
    const QString copyExecutable = fixture.installed + QStringLiteral("/Contents/MacOS/orrilo");
    // The copy logs an app_launched event whose arguments equal its own executable path, which
    // shows the new process came from the installed copy.
    ASSERT_TRUE(fixture.app.waitFor([&] {
        for (const QJsonObject& launch : fixture.app.events(QStringLiteral("app_launched")))
            if (launch.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("arguments")).toString()
                == copyExecutable)
                return true;
        return false;
    }));
    // AppProcess did not start the copy, so the test finds it by executable and ends it itself.
    const auto copy = processRunning(copyExecutable);
    ASSERT_TRUE(copy.has_value()) << fixture.app.standardError().toStdString() << " | " << fixture.eventNames();
    ::kill(*copy, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processRunning(copyExecutable); }, 10000));
}

TEST(InstallPrompt, AFailedCopyKeepsTheEarlierCopyAndTheLaunchGoesOn)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !canIsolateFileSystem())
        GTEST_SKIP() << "needs the test session's X display and mount namespaces";
    InstallFixture fixture;
    fixture.placeEarlierCopy();
    // The home Applications folder is read-only inside the namespace, so the copy over the earlier
    // one has to fail.
    fixture.start({fixture.homeApplications});
    const QString prompt = waitForWindow(QStringLiteral("Move Orrilo to Applications?"));
    ASSERT_FALSE(prompt.isEmpty()) << fixture.app.standardError().toStdString();
    ASSERT_TRUE(answer(prompt, QStringLiteral("Return")));
    // A failed move raises a second alert, which must be dismissed before the launch goes on.
    const QString failure = waitForWindow(QStringLiteral("Could not move Orrilo"));
    ASSERT_FALSE(failure.isEmpty()) << fixture.app.standardError().toStdString();
    ASSERT_TRUE(answer(failure, QStringLiteral("Return")));

    ASSERT_TRUE(fixture.app.waitUntilReady())
        << fixture.app.standardError().toStdString() << " | " << fixture.eventNames();
    EXPECT_EQ(fixture.promptEvents(), (QStringList{"install_prompt_shown", "install_prompt_move_failed"}));
    // Both the old Info.plist text and the marker must survive, so a failed copy must not remove
    // or overwrite any part of the earlier copy.
    EXPECT_EQ(readFile(fixture.installed + QStringLiteral("/Contents/Info.plist")), "earlier");
    EXPECT_TRUE(QFileInfo::exists(fixture.installed + QStringLiteral("/Contents/earlier-marker")));
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
    // The logged failure names the destination and the system's read-only error text.
    EXPECT_TRUE(fixture.app.standardError().contains("Failed to copy app bundle to " + fixture.installed.toUtf8()
                                                     + ": Read-only file system"));
}
