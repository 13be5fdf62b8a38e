/*
 * Runs commands inside the test-session program and checks what the session gives them and what it
 * leaves behind. runSession runs a command to its end and collects its output. The longer tests
 * start the session through QProcess so they can act while it runs, and order their steps against
 * the script inside through marker files in a TestEnvironment folder. isRunning reads /proc,
 * because a process that ended outside the test's own QProcess may not be reaped yet. The tests
 * cover the API address the session sets, the keyring daemon it stops, the services its bus can
 * start, and the cleanup of processes and mounts.
 */
#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

ProgramRun runSession(const QStringList& command, const QProcessEnvironment& environment)
{
    // Waits up to 60 seconds for the session to end.
    return runProgram(QStringLiteral(ORRILO_TEST_SESSION), command, environment, 60000);
}

// Running, and not ended and waiting to be reaped.
bool isRunning(qint64 pid)
{
    // /proc/<pid>/stat reads "pid (name) state ...", and the name may itself hold spaces or
    // parentheses, so the state is found two characters past the last ')'.
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype state = stat.lastIndexOf(')') + 2;
    // state > 1 rules out lastIndexOf returning -1; for "42 (sleep) S 1" the ')' is at 9, state is
    // 11 and 'S' counts as running, while 'Z' marks an ended process not yet reaped.
    return state > 1 && state < stat.size() && stat.at(state) != 'Z';
}

} // namespace

// The variable is set to an outside URL before the session starts; the command inside prints the
// value it actually sees, which must point at this machine.
TEST(TestSession, PointsUsageEventsAtThisMachine)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("https://api.orrilo.app"));
    const ProgramRun run =
        runSession({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("printf %s \"$ORRILO_API_BASE_URL\"")},
                   environment);
    ASSERT_EQ(run.exitCode, 0);
    const QUrl url(QString::fromUtf8(run.standardOutput));
    // The host must be a literal address: QHostAddress does not resolve names, so a host name is
    // null and not loopback.
    EXPECT_TRUE(QHostAddress(url.host()).isLoopback()) << run.standardOutput.toStdString();
}

// The session must stop its own keyring daemon at its end but leave alone a later process that
// carries the same program name.
TEST(TestSession, StopsOnlyTheKeyringDaemonItStarted)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(daemon.isEmpty());
    TestEnvironment environment;
    const QString markers = environment.path(QStringLiteral("markers"));
    QDir().mkpath(markers);
    // The session's daemon, started through a stand-in that waits, once the daemon serves the
    // Secret Service, until a daemon of another session has started too.
    const QString standIn = writeFile(environment.path(QStringLiteral("bin/gnome-keyring-daemon")),
                                      "#!/bin/bash\n"
                                      "\"$REAL_DAEMON\" \"$@\" 0<&0 &\n"
                                      "real=$!\n"
                                      "trap 'kill $real 2>/dev/null; exit 0' TERM\n"
                                      "until dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                      "/org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner "
                                      "string:org.freedesktop.secrets >/dev/null 2>&1; do sleep 0.05; done\n"
                                      "touch \"$MARKERS/session-daemon\"\n"
                                      "until [ -e \"$MARKERS/other-daemon\" ]; do sleep 0.05; done\n"
                                      "wait $real\n");
    QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    processEnvironment.insert(QStringLiteral("PATH"), environment.path(QStringLiteral("bin")) + QLatin1Char(':')
                                                          + processEnvironment.value(QStringLiteral("PATH")));
    processEnvironment.insert(QStringLiteral("REAL_DAEMON"), daemon);
    processEnvironment.insert(QStringLiteral("MARKERS"), markers);

    // The session's own keyring works inside it.
    QProcess session;
    session.setProcessEnvironment(processEnvironment);
    // The secret is stored and read back in the same shell, so "kept" on stdout shows that the
    // session's keyring served both calls.
    session.start(QStringLiteral(ORRILO_TEST_SESSION),
                  {QStringLiteral("bash"), QStringLiteral("-c"),
                   QStringLiteral("printf kept | secret-tool store --label=t service orrilo.session account a && "
                                  "secret-tool lookup service orrilo.session account a")});
    // The other process starts only after this marker, so it is newer than the session's daemon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(markers + QStringLiteral("/session-daemon")); }, 30000));

    // Another session's daemon, newer than this session's: a program that goes by the daemon's name.
    const QString otherProgram = environment.path(QStringLiteral("other/gnome-keyring-daemon"));
    QDir().mkpath(environment.path(QStringLiteral("other")));
    // A copy of sleep under the daemon's file name, so anything that picks processes by program
    // name sees it as a keyring daemon.
    ASSERT_TRUE(QFile::copy(sleep, otherProgram));
    QProcess other;
    other.start(otherProgram, {QStringLiteral("300")});
    ASSERT_TRUE(other.waitForStarted());
    writeFile(markers + QStringLiteral("/other-daemon"), {});

    ASSERT_TRUE(session.waitForFinished(60000));
    // Its end would not have reached this QProcess yet: ask the system.
    const bool survived = isRunning(other.processId());
    other.kill();
    other.waitForFinished();
    EXPECT_EQ(session.exitCode(), 0);
    EXPECT_EQ(session.readAllStandardOutput(), "kept");
    EXPECT_TRUE(survived) << "the session stopped a keyring daemon it had not started";
}

// ListActivatableNames lists every name the bus could start on demand; only the bus's own name may
// appear, so no service file of the machine is in use.
TEST(TestSession, ItsBusStartsNoneOfTheMachinesServices)
{
    // A desktop portal, the accessibility bus, a file manager: installed here, started by no one.
    const ProgramRun run =
        runSession({QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus.ListActivatableNames")},
                   QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QStringList names;
    const QRegularExpression name(QStringLiteral("string \"([^\"]+)\""));
    // Each name in dbus-send's reply appears as string "name"; the capture keeps the text between
    // the quotes.
    for (auto it = name.globalMatch(QString::fromUtf8(run.standardOutput)); it.hasNext();)
        names.append(it.next().captured(1));
    EXPECT_EQ(names, QStringList{QStringLiteral("org.freedesktop.DBus")});
}

// Whether it ends by itself or is stopped: what ran inside is ended, even where it left the
// session's process group, and a file system mounted inside (a document portal's, whose helper
// that would unmount it died with it) is unmounted, so that the session's folder goes.
TEST(TestSession, LeavesNoProcessNorMountBehind)
{
    // The mount case needs FUSE and the document portal; without either, PORTAL is empty, the
    // script skips the mount and the test expects no mounted marker.
    const QString portal = QStringLiteral("/usr/libexec/xdg-document-portal");
    const bool canMount = QFileInfo::exists(QStringLiteral("/dev/fuse")) && QFileInfo(portal).isExecutable();
    // The same script runs twice: once ending by itself, once sleeping until it is terminated.
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "ended by itself");
        TestEnvironment environment;
        const QString markers = environment.path(QStringLiteral("markers"));
        QDir().mkpath(markers);
        QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
        processEnvironment.insert(QStringLiteral("MARKERS"), markers);
        processEnvironment.insert(QStringLiteral("PORTAL"), canMount ? portal : QString());
        processEnvironment.insert(QStringLiteral("STOPPED"), stopped ? QStringLiteral("1") : QString());
        QProcess session;
        session.setProcessEnvironment(processEnvironment);
        // The script records its runtime folder and the pids of two sleeps, one moved to a new
        // session by setsid. With a portal it waits for the doc mount inside the runtime folder,
        // exiting 3 if the portal dies first. It then kills the portal and its children, so the
        // mount is left with nothing to unmount it.
        session.start(QStringLiteral(ORRILO_TEST_SESSION),
                      {QStringLiteral("bash"), QStringLiteral("-c"),
                       QStringLiteral("echo \"$XDG_RUNTIME_DIR\" > \"$MARKERS/runtime\"\n"
                                      "sleep 300 & echo $! >> \"$MARKERS/processes\"\n"
                                      "setsid sleep 300 & echo $! >> \"$MARKERS/processes\"\n"
                                      "if [ -n \"$PORTAL\" ]; then\n"
                                      "  \"$PORTAL\" >/dev/null 2>&1 & portal=$!\n"
                                      "  until grep -qF \" $XDG_RUNTIME_DIR/doc \" /proc/self/mountinfo; do\n"
                                      "    kill -0 $portal || exit 3; sleep 0.05\n"
                                      "  done\n"
                                      "  pkill -KILL -P $portal; kill -KILL $portal\n"
                                      "  touch \"$MARKERS/mounted\"\n"
                                      "fi\n"
                                      "touch \"$MARKERS/ready\"\n"
                                      "[ -z \"$STOPPED\" ] || sleep 300\n")});
        // ready is written last, after any mount, so the test does not act before the script has
        // set everything up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(markers + QStringLiteral("/ready")); }, 60000))
            << session.readAllStandardError().toStdString();
        if (stopped)
            session.terminate();
        ASSERT_TRUE(session.waitForFinished(60000));
        // 143 is 128 plus SIGTERM's 15: a terminated session is expected to end with the signal's
        // exit status.
        EXPECT_EQ(session.exitCode(), stopped ? 143 : 0) << session.readAllStandardError().toStdString();

        EXPECT_EQ(QFile::exists(markers + QStringLiteral("/mounted")), canMount);
        // The runtime folder's parent is the session's own folder, the one that must be gone.
        const QString folder =
            QFileInfo(QString::fromUtf8(readFile(markers + QStringLiteral("/runtime"))).trimmed()).absolutePath();
        // The prefix check makes sure the checks below look at the session's folder and not at
        // some other path.
        ASSERT_TRUE(folder.startsWith(QStringLiteral("/tmp/orrilo-test-session."))) << folder.toStdString();
        // The trailing '/' matches mounts below the folder, as the doc mount was, and not a
        // sibling whose name only begins the same way.
        EXPECT_FALSE(readFile(QStringLiteral("/proc/self/mountinfo")).contains(folder.toUtf8() + '/'));
        EXPECT_FALSE(QFileInfo::exists(folder));
        const QList<QByteArray> processes = readFile(markers + QStringLiteral("/processes")).trimmed().split('\n');
        // Exactly the two sleeps, so a script that stopped early cannot pass with fewer pids.
        ASSERT_EQ(processes.size(), 2);
        for (const QByteArray& process : processes)
            EXPECT_FALSE(isRunning(process.toLongLong())) << "left running: " << process.toStdString();
    }
}
