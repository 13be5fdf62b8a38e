/*
 * Tests UserDirectories, which finds the user's folders from the user-dirs settings. The first
 * test passes the settings text, the folder kind and the home straight to path. The second goes
 * through the settings file at settingsPath inside a TestEnvironment and checks that a FIFO there
 * is not waited on.
 */
#include "HostileFiles.h"
#include "OrriloPlatform/Desktop/UserDirectories.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using Kind = UserDirectories::Kind;

TEST(UserDirectories, AreTheFoldersTheUsersFolderSettingsName)
{
    const QString home = QStringLiteral("/home/u");
    // The rows show the rules. $HOME is replaced only as a whole word at the start. Trailing
    // slashes are dropped, escapes are undone, quotes are optional and the last line for a folder
    // wins. A comment, a relative path, another variable, another folder's line or empty settings
    // give the home plus the folder's usual English name.
    const struct
    {
        const char* name;
        QByteArray settings;
        Kind kind;
        QString expected;
    } cases[] = {
        {"below the home folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", Kind::pictures,
         QStringLiteral("/home/u/Bilder")},
        {"anywhere", "XDG_PICTURES_DIR=\"/srv/pictures/\"\n", Kind::pictures, QStringLiteral("/srv/pictures")},
        {"the home folder itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", Kind::desktop, QStringLiteral("/home/u")},
        {"written as the shell reads it", "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", Kind::pictures,
         QStringLiteral("/home/u/My \"Shots\"")},
        {"unquoted", "XDG_DOWNLOAD_DIR=$HOME/Downloads/new\n", Kind::downloads,
         QStringLiteral("/home/u/Downloads/new")},
        {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", Kind::pictures,
         QStringLiteral("/home/u/B")},
        {"another folder's line", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", Kind::desktop,
         QStringLiteral("/home/u/Desktop")},
        {"a comment", "# XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", Kind::pictures, QStringLiteral("/home/u/Pictures")},
        {"a relative path", "XDG_PICTURES_DIR=\"Bilder\"\n", Kind::pictures, QStringLiteral("/home/u/Pictures")},
        {"another variable", "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", Kind::pictures, QStringLiteral("/home/u/Pictures")},
        {"no settings: Videos", "", Kind::videos, QStringLiteral("/home/u/Videos")},
        {"no settings: Public", "", Kind::publicShare, QStringLiteral("/home/u/Public")},
        {"no settings: Downloads", "", Kind::downloads, QStringLiteral("/home/u/Downloads")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(UserDirectories::path(testCase.kind, testCase.settings, home), testCase.expected);
    }
}

TEST(UserDirectories, SettingsThatAreNoFileGiveTheUsualFoldersAtOnce)
{
    TestEnvironment environment;
    // A real file is read first, which shows that settingsPath is the file actually consulted.
    writeFile(UserDirectories::settingsPath(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(UserDirectories::path(Kind::pictures), environment.home() + QStringLiteral("/Bilder"));

    QFile::remove(UserDirectories::settingsPath());
    // The file becomes a FIFO with no writer. Opening a FIFO for reading blocks until a writer
    // appears, so path must return at once with the usual Pictures folder.
    const QString fifo = HostileFiles::fifo(UserDirectories::settingsPath());
    QString pictures;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&pictures] { pictures = UserDirectories::path(Kind::pictures); },
                                                     {fifo}));
    EXPECT_EQ(pictures, environment.home() + QStringLiteral("/Pictures"));
}
