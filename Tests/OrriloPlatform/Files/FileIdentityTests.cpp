#include "OrriloPlatform/Files/FileIdentity.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

// A file keeps its identity whatever is done to it; a file made anew under its name has another,
// also when the file system hands it the inode number of the one deleted just before (ext4 and
// XFS do, and then the birth tells them apart).
TEST(FileIdentity, AFileKeepsItsIdentityAndANewFileUnderItsNameHasAnother)
{
    TestEnvironment environment;
    const QString path = writeFile(environment.path(QStringLiteral("shots/Shot.png")), "first");
    const std::optional<FileIdentity> original = FileIdentity::of(path);
    ASSERT_TRUE(original && original->isKnown());

    const struct
    {
        const char* name;
        std::function<void()> act;
    } kept[] = {
        {"written again in place", [&] { writeFile(path, "written again"); }},
        {"permissions changed", [&] { QFile::setPermissions(path, QFileDevice::ReadOwner); }},
        {"renamed and back",
         [&] {
             QFile::rename(path, path + QStringLiteral(".moved"));
             QFile::rename(path + QStringLiteral(".moved"), path);
         }},
    };
    for (const auto& change : kept) {
        SCOPED_TRACE(change.name);
        change.act();
        const std::optional<FileIdentity> now = FileIdentity::of(path);
        ASSERT_TRUE(now);
        EXPECT_EQ(*now, *original);
        EXPECT_TRUE(now->isSameFileAs(*original));
    }

    // Deleted and made anew, several times over: whatever inode each new file gets, it is another file.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::optional<FileIdentity> before = FileIdentity::of(path);
        ASSERT_TRUE(before);
        ASSERT_EQ(std::remove(QFile::encodeName(path).constData()), 0);
        writeFile(path, "another");
        const std::optional<FileIdentity> after = FileIdentity::of(path);
        ASSERT_TRUE(after);
        if (after->inode == before->inode && after->birthNanoseconds == 0)
            GTEST_SKIP() << "this file system records no births and gave the new file the old inode";
        EXPECT_FALSE(after->isSameFileAs(*before));
    }
    EXPECT_FALSE(FileIdentity::of(environment.path(QStringLiteral("shots/none.png"))).has_value());
}
