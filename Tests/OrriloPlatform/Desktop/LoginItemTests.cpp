/*
 * Tests for LoginItem, which makes a bundle's executable start at login by writing a desktop entry
 * into the autostart folder under the test's config home. Each test builds a TestEnvironment,
 * makes a bundle with bundleWithExecutable or with no executable at all, and then calls
 * registerItem or unregisterItem. It checks the resulting status and the entry's path, contents
 * and file modes. It also checks that a failed rewrite leaves the earlier entry untouched. The
 * last test calls quotedExecArgument directly, case by case.
 */
#include "FileSizeLimit.h"
#include "OrriloPlatform/Desktop/LoginItem.h"
#include "TestEnvironment.h"
#include "UmaskScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Writes a one-line shell script at Contents/MacOS/orrilo and makes it owner-executable, so the
// bundle's executable exists. The bundle names the identifier that the entry's file name is built
// from.
MainBundle bundleWithExecutable(const TestEnvironment& environment, const QString& folderName)
{
    const QString executable = environment.path(folderName + QStringLiteral("/Contents/MacOS/orrilo"));
    writeFile(executable, "#!/bin/sh\n");
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return MainBundle(environment.path(folderName), executable,
                      {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("app.orrilo.Test")},
                       {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Orrilo")}});
}

} // namespace

TEST(LoginItem, RegisterWritesAnAutostartEntryThatRunsTheBundle)
{
    TestEnvironment environment;
    // The space in the folder name forces the Exec value to be quoted, as the check below expects.
    LoginItem item(bundleWithExecutable(environment, QStringLiteral("My Apps/Orrilo.app")));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.desktopEntryPath(), environment.configHome() + QStringLiteral("/autostart/app.orrilo.Test.desktop"));

    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    const QByteArray contents = readFile(item.desktopEntryPath());
    EXPECT_TRUE(contents.contains("Type=Application\n"));
    EXPECT_TRUE(contents.contains(
        "Exec=\"" + environment.path(QStringLiteral("My Apps/Orrilo.app/Contents/MacOS/orrilo")).toUtf8() + "\"\n"));

    // The validator is optional, so the check runs only where desktop-file-validate is installed.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess process;
        process.start(validator, {item.desktopEntryPath()});
        ASSERT_TRUE(process.waitForFinished());
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    }

    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_FALSE(QFileInfo::exists(item.desktopEntryPath()));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST(LoginItem, TheEntryAndTheFoldersMadeForItAreWritableByTheirOwnerOnlyWhateverTheUmask)
{
    TestEnvironment environment;
    // With a umask of 0, nothing is masked off, so the modes checked below must come from
    // LoginItem itself. A plain 0666 file or 0777 folder would fail the checks.
    const UmaskScope mask(0);
    // A fresh account: neither the configuration folder nor the autostart folder is there yet.
    ASSERT_TRUE(QDir(environment.configHome()).removeRecursively());
    LoginItem item(bundleWithExecutable(environment, QStringLiteral("Orrilo.app")));
    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    const auto modeOf = [](const QString& path) {
        struct stat status
        {};
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits. A failed stat gives 0, which matches no expected mode.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(modeOf(item.desktopEntryPath()), 0644u);
    EXPECT_EQ(modeOf(QFileInfo(item.desktopEntryPath()).absolutePath()), 0755u);
    EXPECT_EQ(modeOf(environment.configHome()), 0755u);
}

TEST(LoginItem, AnEntryThatCannotBeRewrittenStaysAsItWas)
{
    TestEnvironment environment;
    LoginItem item(bundleWithExecutable(environment, QStringLiteral("Orrilo.app")));
    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    const QByteArray before = readFile(item.desktopEntryPath());
    // A later build with a longer name and a file-size cap below the new entry.
    const QString executable = environment.path(QStringLiteral("Orrilo.app/Contents/MacOS/orrilo"));
    // The identifier is the same, so this entry replaces the first one at the same path. The
    // 4096-character display name makes the new entry far larger than the old one.
    LoginItem renamed(MainBundle(environment.path(QStringLiteral("Orrilo.app")), executable,
                                 {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("app.orrilo.Test")},
                                  {QStringLiteral("CFBundleDisplayName"), QString(4096, QLatin1Char('O'))}}));
    {
        // The cap is only 16 bytes over the old entry's size, so writing the new entry fails. The
        // scope lifts the cap again before the old file is read back.
        const FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(renamed.registerItem(&error));
    }
    EXPECT_FALSE(error.isEmpty());
    // Byte-for-byte equality means a failed registration must not truncate or partly overwrite the
    // existing entry.
    EXPECT_EQ(readFile(item.desktopEntryPath()), before);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
}

TEST(LoginItem, AMissingExecutableIsNotFoundAndCannotBeRegistered)
{
    TestEnvironment environment;
    LoginItem item(MainBundle(environment.path(QStringLiteral("Gone.app")),
                              environment.path(QStringLiteral("Gone.app/Contents/MacOS/orrilo")), {}));
    EXPECT_EQ(item.status(), LoginItem::Status::notFound);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LoginItem, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    // A plain path stays bare, a space adds double quotes, and % is doubled. Inside the quotes, $
    // and " each get a backslash that is itself escaped, so $HOME becomes \\$HOME.
    const struct
    {
        QString argument;
        QString quoted;
    } cases[] = {
        {QStringLiteral("/opt/Orrilo.app/Contents/MacOS/orrilo"),
         QStringLiteral("/opt/Orrilo.app/Contents/MacOS/orrilo")},
        {QStringLiteral("/home/a b/orrilo"), QStringLiteral("\"/home/a b/orrilo\"")},
        {QStringLiteral("/x/100%/orrilo"), QStringLiteral("/x/100%%/orrilo")},
        {QStringLiteral("/x/$HOME/\"q\""), QStringLiteral("\"/x/\\\\$HOME/\\\\\"q\\\\\"\"")},
    };
    for (const auto& testCase : cases) {
        // The trace names the argument of any case that fails.
        SCOPED_TRACE(testCase.argument.toStdString());
        EXPECT_EQ(LoginItem::quotedExecArgument(testCase.argument), testCase.quoted);
    }
}
