#include "OrriloPlatform/Files/FileChangeWatch.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

// The watch follows a path, whatever happens to the file there: written in place, replaced by
// another file moved over it, or removed and made again; each is a change of that path, and so is a
// write to the file that took the place of the first.
TEST(FileChangeWatch, FollowsThePathThroughWritesReplacementsAndRemovals)
{
    TestEnvironment environment;
    const QString path = writeFile(environment.path(QStringLiteral("shot.png")), "first");
    const QString other = writeFile(environment.path(QStringLiteral("other.png")), "other");
    FileChangeWatch watch;
    QStringList changes;
    QObject::connect(&watch, &FileChangeWatch::changed, [&](const QString& changed) { changes.append(changed); });
    watch.watch(path);
    watch.watch(path);

    const auto changeAfter = [&](const std::function<void()>& change) {
        changes.clear();
        change();
        return QTest::qWaitFor([&] { return changes.contains(path); }, 10000);
    };
    EXPECT_TRUE(changeAfter([&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(" more");
    })) << "written in place";
    EXPECT_TRUE(changeAfter([&] {
        const QString staged = writeFile(environment.path(QStringLiteral("staged")), "replacement");
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(staged, path));
    })) << "replaced";
    EXPECT_TRUE(changeAfter([&] { writeFile(path, "the replacement written"); })) << "its replacement written";
    EXPECT_TRUE(changeAfter([&] { ASSERT_TRUE(QFile::remove(path)); })) << "removed";
    EXPECT_TRUE(changeAfter([&] { writeFile(path, "back"); })) << "made again";
    EXPECT_TRUE(changeAfter([&] { writeFile(path, "back and written"); })) << "written once back";

    // Once unwatched, nothing more; a file never watched says nothing.
    watch.unwatch(path);
    EXPECT_FALSE(watch.isWatching(path));
    changes.clear();
    writeFile(path, "unwatched");
    writeFile(other, "never watched");
    const QString probe = writeFile(environment.path(QStringLiteral("probe.png")), "probe");
    watch.watch(probe);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            writeFile(probe, "probe again");
            return changes.contains(probe);
        },
        10000));
    EXPECT_FALSE(changes.contains(path));
    EXPECT_FALSE(changes.contains(other));
}
