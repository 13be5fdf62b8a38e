/*
 * Checks that a bookmark made for an existing folder resolves back to that folder's path, and that
 * it is flagged stale when a different folder later sits at the same path. It also checks that
 * create and resolve fail with a filled-in error for a missing folder, a deleted folder and byte
 * arrays that did not come from Bookmark::create. Each test builds its folders inside a fresh
 * TestEnvironment.
 */
#include "OrriloPlatform/Storage/Bookmark.h"
#include "TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(Bookmark, ResolvesToTheFolderItWasMadeFor)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("Shots"));
    QDir().mkpath(folder);
    QString error;
    const auto data = Bookmark::create(folder, &error);
    ASSERT_TRUE(data.has_value()) << error.toStdString();
    const auto resolution = Bookmark::resolve(*data, &error);
    ASSERT_TRUE(resolution.has_value()) << error.toStdString();
    EXPECT_EQ(resolution->path, folder);
    EXPECT_FALSE(resolution->isStale);
}

TEST(Bookmark, IsStaleWhenAnotherFolderTookThePath)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("Shots"));
    QDir().mkpath(folder);
    const auto data = Bookmark::create(folder, nullptr);
    ASSERT_TRUE(data.has_value());
    // Renaming keeps the old folder alive under another name, and the folder made next at the old
    // path is a different directory, so resolve still returns the path but must flag it stale.
    QDir().rename(folder, environment.path(QStringLiteral("Old Shots")));
    QDir().mkpath(folder);
    const auto resolution = Bookmark::resolve(*data, nullptr);
    ASSERT_TRUE(resolution.has_value());
    EXPECT_EQ(resolution->path, folder);
    EXPECT_TRUE(resolution->isStale);
}

TEST(Bookmark, FailsForMissingFoldersAndForeignData)
{
    TestEnvironment environment;
    QString error;
    EXPECT_FALSE(Bookmark::create(environment.path(QStringLiteral("nowhere")), &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    const QString folder = environment.path(QStringLiteral("Gone"));
    QDir().mkpath(folder);
    const auto data = Bookmark::create(folder, nullptr);
    QDir(folder).removeRecursively();
    error.clear();
    EXPECT_FALSE(Bookmark::resolve(*data, &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    for (const QByteArray& foreign :
         {QByteArray(), QByteArray("book\x00mark", 9), QByteArray("orrilo-bookmark\n{not json")}) {
        error.clear();
        EXPECT_FALSE(Bookmark::resolve(foreign, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}
