/*
 * Runs the test-driver executable as a child process and checks what each run leaves behind: the
 * request file in the diagnostics folder, a notification on a private D-Bus session bus, exit
 * codes, messages on standard error and the help text. The fixture copies the system environment
 * with the diagnostics-folder variable removed, so a case reaches the folder only through that
 * variable or through --diagnostics-dir. The table-driven tests copy that environment afresh for
 * every case, so what one case inserts never reaches the next.
 */
#include "OrriloPlatform/Desktop/DistributedNotificationCenter.h"
#include "OrriloSupport/OrriloReleaseTestNotifications.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString requestFileName = QStringLiteral("ingest-screenshot-request.txt");

// Runs the driver built at ORRILO_TEST_DRIVER; the returned ProgramRun holds the exit code and
// both captured output streams.
ProgramRun runDriver(const QStringList& arguments, const QProcessEnvironment& environment)
{
    return runProgram(QStringLiteral(ORRILO_TEST_DRIVER), arguments, environment);
}

// Gives 0 when stat fails. A different inode after a run shows that the path now names another
// file.
ino_t inodeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class TestDriverTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driverEnvironment = QProcessEnvironment::systemEnvironment();
        // Removed so that a run sees no folder unless its case supplies one. The misuse case with
        // withFolderInEnvironment false expects exit code 2 because of this.
        driverEnvironment.remove(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"));
        // The folder the driver is pointed at; the tests inspect its contents after each run.
        diagnostics = environment.path(QStringLiteral("diagnostics"));
    }

    TestEnvironment environment;
    QProcessEnvironment driverEnvironment;
    QString diagnostics;
};

} // namespace

TEST_F(TestDriverTool, RequestsReplaceTheRequestFileInOneStep)
{
    // In arguments, a null QString stands for the diagnostics folder and "%1" is filled with it;
    // expected holds the exact bytes the request file must contain afterwards.
    const struct
    {
        const char* name;
        QStringList arguments;
        bool folderFromEnvironment;
        QByteArray expected;
    } cases[] = {
        {"path from the option",
         {QStringLiteral("request"), QStringLiteral("--diagnostics-dir"), QString(),
          QStringLiteral("  /tmp/shot one.png\n")},
         false,
         "  /tmp/shot one.png\n"},
        {"path from the environment",
         {QStringLiteral("request"), QStringLiteral("/tmp/Ünïcode shot.png")},
         true,
         QStringLiteral("/tmp/Ünïcode shot.png").toUtf8()},
        {"update check",
         {QStringLiteral("--diagnostics-dir=%1"), QStringLiteral("check-for-updates")},
         false,
         "__check_for_updates__"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QProcessEnvironment processEnvironment = driverEnvironment;
        if (testCase.folderFromEnvironment)
            processEnvironment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnostics);
        QStringList arguments = testCase.arguments;
        // isNull is true only for a default-constructed QString, so an empty literal argument
        // would pass through unchanged. For example, "--diagnostics-dir=%1" becomes
        // "--diagnostics-dir=" followed by the folder path.
        for (QString& argument : arguments) {
            if (argument.isNull())
                argument = diagnostics;
            else if (argument.contains(QLatin1String("%1")))
                argument = argument.arg(diagnostics);
        }

        // An earlier request is replaced by a new file, never rewritten in place: the application
        // reads either the old request or the new one, not a mixture.
        const QString requestFile = writeFile(diagnostics + QLatin1Char('/') + requestFileName, "an earlier request");
        // Holding the old file open across the run lets the check on earlier.readAll() show that
        // the old file's bytes were left untouched.
        QFile earlier(requestFile);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const ino_t earlierInode = inodeOf(requestFile);

        const ProgramRun run = runDriver(arguments, processEnvironment);
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        EXPECT_EQ(readFile(requestFile), testCase.expected);
        EXPECT_NE(inodeOf(requestFile), earlierInode);
        EXPECT_EQ(earlier.readAll(), "an earlier request");
        // Hidden files are listed too, so a leftover temporary file from the replacement would
        // fail this check.
        EXPECT_EQ(QDir(diagnostics).entryList(QDir::Files | QDir::Hidden), QStringList{requestFileName});
    }
}

TEST_F(TestDriverTool, ARequestCreatesAMissingDiagnosticsFolder)
{
    // Two levels that do not exist yet, so the driver has to create the intermediate folders as
    // well.
    const QString folder = diagnostics + QStringLiteral("/not/yet");
    const ProgramRun run = runDriver(
        {QStringLiteral("request"), QStringLiteral("/tmp/a.png"), QStringLiteral("--diagnostics-dir"), folder},
        driverEnvironment);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(readFile(folder + QLatin1Char('/') + requestFileName), "/tmp/a.png");
}

TEST_F(TestDriverTool, PostIngestReachesAnObserver)
{
    // Skipped when no private session bus can be started or the connection to it fails.
    if (PrivateSessionBus::start().isEmpty() || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no private D-Bus session bus";
    // A fresh UUID in the path keeps a notification from any other run from matching this one.
    const QString path =
        QStringLiteral("/tmp/Screenshot %1.png").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QList<QVariantMap> received;
    auto& center = DistributedNotificationCenter::defaultCenter();
    const quint64 token =
        center.addObserver(OrriloReleaseTestNotifications::ingestScreenshot(),
                           [&](const QString&, const QVariantMap& userInfo) { received.append(userInfo); });
    // A token of 0 means the observer was not registered.
    ASSERT_NE(token, 0u);

    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    const ProgramRun run = runDriver({QStringLiteral("post-ingest"), path}, processEnvironment);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // Delivery is asynchronous, so events are processed for up to 10000 ms until something
    // arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 10000));
    center.removeObserver(token);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), (QVariantMap{{QStringLiteral("path"), path}}));
    // The value must arrive as a QString, not merely as something that compares equal to one.
    EXPECT_EQ(received.first().value(QStringLiteral("path")).metaType(), QMetaType::fromType<QString>());
}

TEST_F(TestDriverTool, MisuseAndFailuresExitNonZeroWithAMessage)
{
    const QString aFile = writeFile(environment.path(QStringLiteral("a-file")), "x");
    // Omitted fields default to having the folder in the environment and a reachable bus. Argument
    // misuse expects exit code 2. A folder path that goes through a regular file, and post-ingest
    // with no bus to reach, expect exit code 1.
    const struct
    {
        QStringList arguments;
        int exitCode;
        bool withFolderInEnvironment = true;
        bool withoutBus = false;
    } cases[] = {
        {{}, 2},
        {{QStringLiteral("frobnicate")}, 2},
        {{QStringLiteral("request")}, 2},
        {{QStringLiteral("request"), QStringLiteral("/a.png"), QStringLiteral("/b.png")}, 2},
        {{QStringLiteral("request"), QStringLiteral(" \n ")}, 2},
        {{QStringLiteral("request"), QStringLiteral("/a.png")}, 2, false},
        {{QStringLiteral("request"), QStringLiteral("/a.png"), QStringLiteral("--diagnostics-dir")}, 2},
        {{QStringLiteral("request"), QStringLiteral("/a.png"), QStringLiteral("--diagnostics-dir"),
          QStringLiteral(" ")},
         2},
        {{QStringLiteral("--verbose"), QStringLiteral("request"), QStringLiteral("/a.png")}, 2},
        {{QStringLiteral("check-for-updates"), QStringLiteral("now")}, 2},
        {{QStringLiteral("post-ingest")}, 2},
        {{QStringLiteral("post-ingest"), QString()}, 2},
        {{QStringLiteral("request"), QStringLiteral("/a.png"), QStringLiteral("--diagnostics-dir"),
          aFile + QStringLiteral("/sub")},
         1},
        {{QStringLiteral("post-ingest"), QStringLiteral("/a.png")}, 1, true, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(QLatin1Char('|')).toStdString());
        QProcessEnvironment processEnvironment = driverEnvironment;
        if (testCase.withFolderInEnvironment)
            processEnvironment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnostics);
        if (testCase.withoutBus) {
            // The bus address names a socket path under the test folder that nothing listens on,
            // and DISPLAY is removed, so post-ingest has no session bus to reach.
            processEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                      QStringLiteral("unix:path=") + environment.path(QStringLiteral("no-bus")));
            processEnvironment.remove(QStringLiteral("DISPLAY"));
        }
        const ProgramRun run = runDriver(testCase.arguments, processEnvironment);
        EXPECT_EQ(run.exitCode, testCase.exitCode);
        EXPECT_TRUE(run.standardError.startsWith("orrilo-test-driver: ")) << run.standardError.toStdString();
        // No failing case may leave a request file behind, including the partial-argument cases.
        EXPECT_FALSE(QFileInfo::exists(diagnostics + QLatin1Char('/') + requestFileName));
    }

    // Run without the diagnostics folder; --help must exit with 0 and list every command and
    // option checked below.
    const ProgramRun help = runDriver({QStringLiteral("--help")}, driverEnvironment);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command :
         {"post-ingest <path>", "request <text>", "check-for-updates", "reset", "seed-onboarding <step>",
          "installation-id set <id>", "load-state", "--diagnostics-dir <dir>"})
        EXPECT_TRUE(help.standardOutput.contains(command)) << command;
    // The reset's rule names the temporary folder of the driver's environment.
    EXPECT_TRUE(help.standardOutput.contains("temporary folder (" + QDir::tempPath().toUtf8() + ")"))
        << help.standardOutput.toStdString();
}
