#include "BoundedRun.h"
#include "DconfFixture.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(DconfDatabase, ReadsStringsAndStringListsAsDconfWritesThem)
{
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("user"));
    ASSERT_TRUE(writeDconfDatabase(path, "[org/gnome/gnome-screenshot]\n"
                                         "auto-save-directory='file:///home/u/Bilder/Gr\xc3\xbc\xc3\x9f"
                                         "e'\n"
                                         "delay=3\n"
                                         "[org/gnome/shell/keybindings]\n"
                                         "screenshot=['<Shift><Super>Print', 'Sys_Req']\n"
                                         "show-screenshot-ui=@as []\n"));
    const auto database = DconfDatabase::read(path);
    ASSERT_TRUE(database.has_value());
    EXPECT_EQ(database->string(QStringLiteral("/org/gnome/gnome-screenshot/auto-save-directory")),
              QStringLiteral("file:///home/u/Bilder/Gr\u00fc\u00dfe"));
    EXPECT_EQ(database->stringList(QStringLiteral("/org/gnome/shell/keybindings/screenshot")),
              (QStringList{QStringLiteral("<Shift><Super>Print"), QStringLiteral("Sys_Req")}));
    EXPECT_EQ(database->stringList(QStringLiteral("/org/gnome/shell/keybindings/show-screenshot-ui")), QStringList());
    // Other types, other keys, and a key asked for with the wrong type read as none.
    EXPECT_TRUE(database->contains(QStringLiteral("/org/gnome/gnome-screenshot/delay")));
    EXPECT_FALSE(database->string(QStringLiteral("/org/gnome/gnome-screenshot/delay")).has_value());
    EXPECT_FALSE(database->string(QStringLiteral("/org/gnome/gnome-screenshot/missing")).has_value());
    EXPECT_FALSE(database->stringList(QStringLiteral("/org/gnome/gnome-screenshot/auto-save-directory")).has_value());
    EXPECT_FALSE(DconfDatabase::read(environment.path(QStringLiteral("missing"))).has_value());
}

TEST(DconfDatabase, ADamagedFileReadsAsNoneOrAsWhatItStillHolds)
{
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("user"));
    // A long list, so that its offsets take two bytes each.
    QByteArray list("[org/gnome/shell/keybindings]\nscreenshot=[");
    for (int i = 0; i < 40; ++i)
        list += (i ? ", '" : "'") + QByteArray(8, char('a' + i % 26)) + "'";
    list += "]\n";
    ASSERT_TRUE(writeDconfDatabase(path, list));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto whole = DconfDatabase::parse(bytes);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->stringList(QStringLiteral("/org/gnome/shell/keybindings/screenshot"))->size(), 40);

    // Every shortened copy and every copy with one byte changed is read without harm.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        DconfDatabase::parse(bytes.left(size));
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        for (const char value : {'\x00', '\x7f', '\xff'}) {
            QByteArray damaged = bytes;
            damaged[at] = value;
            if (const auto database = DconfDatabase::parse(damaged))
                database->stringList(QStringLiteral("/org/gnome/shell/keybindings/screenshot"));
        }
    }
    EXPECT_FALSE(DconfDatabase::parse("GVariant").has_value());
    EXPECT_FALSE(DconfDatabase::parse(QByteArray(64, 'x')).has_value());
}

TEST(DconfDatabase, ReadingTakesTimeAndMemoryInProportionToTheFileHoweverItsKeysAreChained)
{
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("user"));
    // Nearly as large as a database may be. Each value lies 64 parents deep, and every part of its
    // key names the same 60000 bytes: spelt out, each of the 690,000 keys would take 3.9 MB.
    const QByteArray bytes = chainedDconfDatabase(DconfDatabase::maximumSize - 1024, 64, 60000, "file:///home/u/Shots");
    ASSERT_GT(bytes.size(), DconfDatabase::maximumSize - 2048);
    writeFile(path, bytes);

    // A reader that spelt the keys out would run out of memory (or time) long before the end.
    const BoundedRun run = runBounded(
        [&path] {
            const auto database = DconfDatabase::read(path);
            if (!database)
                return QByteArray("(not read)");
            return database->string(QStringLiteral("/org/gnome/gnome-screenshot/auto-save-directory"))
                .value_or(QStringLiteral("(no value)"))
                .toUtf8();
        },
        60, 16 * DconfDatabase::maximumSize);
    ASSERT_TRUE(run) << run.failure.toStdString();
    EXPECT_EQ(*run.output, "file:///home/u/Shots");
}
