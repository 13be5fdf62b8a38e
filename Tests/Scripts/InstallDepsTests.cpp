#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The package tools, standing in for the machine's: dpkg-query knows every package as installed
// but those named in FAKE_MISSING (and FAKE_REMOVED, removed with their settings kept); apt-get
// and sudo write what they were asked into FAKE_LOG; sudo resets the environment as the real one
// does; id answers FAKE_UID.
const char* const dpkgQuery = "#!/bin/sh\n"
                              "for package; do :; done\n"
                              "for name in $FAKE_MISSING; do\n"
                              "  [ \"$name\" = \"$package\" ] && { echo \"no packages found matching $package\" >&2; "
                              "exit 1; }\n"
                              "done\n"
                              "for name in $FAKE_REMOVED; do\n"
                              "  [ \"$name\" = \"$package\" ] && { printf 'deinstall ok config-files'; exit 0; }\n"
                              "done\n"
                              "printf 'install ok installed'\n";
const char* const aptGet =
    "#!/bin/sh\n"
    "echo \"apt-get as ${FAKE_AS:-caller} DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*\" >>\"$FAKE_LOG\"\n";
// env -i keeps only the three variables it names, so DEBIAN_FRONTEND reaches apt-get only when the
// script passes it on sudo's command line, as installCalls expects.
const char* const sudo = "#!/bin/sh\n"
                         "echo \"sudo $*\" >>\"$FAKE_LOG\"\n"
                         "exec env -i PATH=\"$PATH\" FAKE_LOG=\"$FAKE_LOG\" FAKE_AS=root \"$@\"\n";
// sudo as Debian's answers a user who may not use it, after the password.
const char* const refusingSudo = "#!/bin/sh\n"
                                 "echo \"sudo $*\" >>\"$FAKE_LOG\"\n"
                                 "echo 'alice is not in the sudoers file.' >&2\n"
                                 "exit 1\n";
// -u answers the uid the test case chose, 0 making the caller root; -un gives the user name the
// refusal message quotes.
const char* const id = "#!/bin/sh\n"
                       "[ \"$1\" = -u ] && echo \"$FAKE_UID\"\n"
                       "[ \"$1\" = -un ] && echo alice\n"
                       "exit 0\n";

// A machine whose PATH holds the stand-ins and only the few real programs the script may use
// besides them, so that a sudo of this machine cannot be found.
struct FakeMachine
{
    // Declared first so it is constructed before bin, tools and log, whose initializers call its
    // path.
    TestEnvironment environment;
    QString bin = environment.path(QStringLiteral("bin"));
    QString tools = environment.path(QStringLiteral("tools"));
    QString log = environment.path(QStringLiteral("log"));

    // Without hasSudo no sudo exists anywhere on the PATH that run builds, since tools holds only
    // the six links made below.
    FakeMachine(bool hasSudo)
    {
        install(QStringLiteral("dpkg-query"), dpkgQuery);
        install(QStringLiteral("apt-get"), aptGet);
        install(QStringLiteral("id"), id);
        if (hasSudo)
            install(QStringLiteral("sudo"), sudo);
        QDir().mkpath(tools);
        for (const char* program : {"bash", "env", "grep", "tee", "mktemp", "rm"}) {
            const QString real = QStandardPaths::findExecutable(QString::fromLatin1(program));
            // A program absent from the test machine fails the test but the loop goes on, leaving
            // only that link out.
            EXPECT_FALSE(real.isEmpty()) << program;
            QFile::link(real, tools + QLatin1Char('/') + QString::fromLatin1(program));
        }
    }

    void install(const QString& name, const char* script)
    {
        const QString path = writeFile(bin + QLatin1Char('/') + name, script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ProgramRun run(const QStringList& arguments, int uid, const QString& missing, const QString& removed = {})
    {
        QProcessEnvironment variables;
        variables.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + tools);
        variables.insert(QStringLiteral("FAKE_LOG"), log);
        variables.insert(QStringLiteral("FAKE_UID"), QString::number(uid));
        variables.insert(QStringLiteral("FAKE_MISSING"), missing);
        variables.insert(QStringLiteral("FAKE_REMOVED"), removed);
        return runProgram(QStringLiteral(ORRILO_SCRIPTS_DIR "/install-deps"), arguments, variables);
    }

    // SkipEmptyParts drops the empty part after the final newline, so each entry is exactly one
    // logged call.
    QStringList calls() const { return QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

QString aptGetCall(const char* user, const QString& arguments)
{
    // For example aptGetCall("root", "update -qq") gives "apt-get as root
    // DEBIAN_FRONTEND=noninteractive update -qq".
    return QStringLiteral("apt-get as %1 DEBIAN_FRONTEND=noninteractive %2").arg(QLatin1String(user), arguments);
}

// The calls that install the packages, made by the caller itself or through sudo.
QStringList installCalls(const QString& packages, bool throughSudo)
{
    const QStringList steps{QStringLiteral("update -qq"),
                            QStringLiteral("install -y -qq --no-install-recommends ") + packages};
    QStringList calls;
    for (const QString& step : steps) {
        // Through sudo each step leaves two lines, sudo's own and then apt-get's as root; so
        // installCalls("g++", true) gives four lines, and with false two.
        if (throughSudo)
            calls << QStringLiteral("sudo env DEBIAN_FRONTEND=noninteractive apt-get ") + step;
        calls << aptGetCall(throughSudo ? "root" : "caller", step);
    }
    return calls;
}

} // namespace

TEST(InstallDeps, InstallsOnlyWhatIsMissingAsRootOrThroughSudo)
{
    // Expected packages are listed sorted, so "xvfb cmake" missing is expected installed as "cmake
    // xvfb"; a package only in removed is installed like a missing one, and root installs without
    // sudo even when sudo exists.
    const struct
    {
        const char* name;
        QStringList arguments;
        bool hasSudo;
        int uid;
        QString missing;
        QString removed;
        QStringList calls;
    } cases[] = {
        {"nothing missing, no sudo", {}, false, 1000, {}, {}, {}},
        {"test packages missing, building only", {}, false, 1000, QStringLiteral("xvfb kwin-x11"), {}, {}},
        {"a user with sudo",
         {},
         true,
         1000,
         QStringLiteral("make qt6-base-dev"),
         {},
         installCalls(QStringLiteral("make qt6-base-dev"), true)},
        {"root without sudo, testing",
         {QStringLiteral("--tests")},
         false,
         0,
         QStringLiteral("xvfb cmake"),
         {},
         installCalls(QStringLiteral("cmake xvfb"), false)},
        {"root with sudo", {}, true, 0, QStringLiteral("g++"), {}, installCalls(QStringLiteral("g++"), false)},
        {"removed with its settings kept",
         {},
         false,
         0,
         {},
         QStringLiteral("ninja-build"),
         installCalls(QStringLiteral("ninja-build"), false)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh machine per case, so the log holds only this case's calls.
        FakeMachine machine(testCase.hasSudo);
        const ProgramRun run = machine.run(testCase.arguments, testCase.uid, testCase.missing, testCase.removed);
        // stderr is printed on failure to show why the script stopped.
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        EXPECT_EQ(machine.calls(), testCase.calls);
    }
}

// A non-root user on a machine with no sudo at all: exit 1, the reason on stderr, and no call
// logged.
TEST(InstallDeps, AUserWithoutSudoIsToldAndNothingRuns)
{
    FakeMachine machine(false);
    const ProgramRun run = machine.run({}, 1000, QStringLiteral("make"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("Cannot install make: installing needs root, and sudo is not installed."))
        << run.standardError.toStdString();
    // An empty log shows the script gave up before trying apt-get.
    EXPECT_TRUE(machine.calls().isEmpty());
}

// A user whom sudo refuses is told what to do instead, beside sudo's own words; nothing is installed.
TEST(InstallDeps, AUserWhomSudoRefusesIsToldWhatToDo)
{
    // Built without sudo and then given the refusing one, which logs its call and exits 1 without
    // running apt-get.
    FakeMachine machine(false);
    machine.install(QStringLiteral("sudo"), refusingSudo);
    const ProgramRun run = machine.run({}, 1000, QStringLiteral("make cmake"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("alice is not in the sudoers file.")) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains("Cannot install cmake make: sudo does not let alice install packages on "
                                           "this machine.\nAsk whoever administers it to install them (or to let you "
                                           "use sudo), or run this once as root."))
        << run.standardError.toStdString();
    // A single sudo line: after the refused update the script does not try the install.
    EXPECT_EQ(machine.calls(),
              QStringList{QStringLiteral("sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq")});
}
