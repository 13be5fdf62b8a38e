/*
 * Lists a folder holding one entry of each kind. Each entry must come back by name, with the kind
 * and identity that examining its path gives. A missing folder must give no listing, and its error
 * text is the system's.
 */
#include "OrriloPlatform/Files/FileIdentity.h"
#include "OrriloPlatform/Files/FolderListing.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

// The listing tells each entry's kind and identity as examining the entry would: a file, a folder,
// a link (not followed) and a FIFO, each once, without "." and "..".
TEST(FolderListing, EachEntryComesWithItsKindAndIdentity)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("listed"));
    writeFile(folder + QStringLiteral("/Shot.png"), "pixels");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/sub"), folder + QStringLiteral("/link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600), 0);

    const auto entries = FolderListing::entries(folder);
    ASSERT_TRUE(entries);
    // Keying by name makes the order of the listing irrelevant. The size check of 4 then shows
    // that "." and ".." are left out.
    QHash<QString, FolderEntry> byName;
    for (const FolderEntry& entry : *entries)
        byName.insert(entry.name, entry);
    ASSERT_EQ(byName.size(), 4);
    const struct
    {
        const char* name;
        FileEntry::Kind kind;
    } expected[] = {
        {"Shot.png", FileEntry::Kind::regularFile},
        {"sub", FileEntry::Kind::directory},
        {"link", FileEntry::Kind::symbolicLink},
        {"fifo", FileEntry::Kind::other},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(byName.contains(QString::fromLatin1(row.name)));
        const FolderEntry entry = byName.value(QString::fromLatin1(row.name));
        EXPECT_EQ(entry.kind, row.kind);
        const std::optional<FileIdentity> examined = FileIdentity::of(folder + QLatin1Char('/') + entry.name);
        ASSERT_TRUE(examined);
        EXPECT_TRUE(entry.identity.isSameFileAs(*examined));
        // The listing's identity carries a birth of 0 while the examined one may carry a real
        // birth, so isSameFileAs is what matches them, not equality.
        EXPECT_EQ(entry.identity.birthNanoseconds, 0);
    }

    QString error;
    EXPECT_FALSE(FolderListing::entries(folder + QStringLiteral("/none"), &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
}
