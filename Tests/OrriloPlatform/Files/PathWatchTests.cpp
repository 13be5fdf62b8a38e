#include "HostileFiles.h"
#include "OrriloPlatform/Files/PathWatch.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A watch on a few paths and every change it tells, in order.
struct WatchedPaths
{
    PathWatch watch;
    QList<QStringList> changes;

    explicit WatchedPaths(const QStringList& paths)
    {
        QObject::connect(&watch, &PathWatch::changed, [this](const QStringList& changed) { changes.append(changed); });
        watch.setPaths(paths);
    }

    bool told(const QString& path) const
    {
        return std::any_of(changes.cbegin(), changes.cend(),
                           [&](const QStringList& change) { return change.contains(path); });
    }
    // Makes the change and waits until the path is told changed.
    ::testing::AssertionResult tellsAfter(const QString& path, const std::function<void()>& change)
    {
        changes.clear();
        change();
        if (QTest::qWaitFor([&] { return told(path); }, 10000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "not told; watching " << watch.watchedFolders().join(u' ').toStdString();
    }
};

void replaceAtomically(const QString& path, const QByteArray& contents)
{
    const QString staged = writeFile(path + QStringLiteral(".new"), contents);
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
}

} // namespace

// A tool's settings file, followed whatever happens at its path: its folders made after the watch
// began, the file written in place, replaced by another moved over it (again and again), removed,
// made a FIFO (never opened, so nothing stalls), a file again, a link to a file kept elsewhere and
// that file written, the folder removed and made again. Each is told, and so is the next.
TEST(PathWatch, FollowsASettingsFileThroughEveryWayItsPathChanges)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("config/tool"));
    const QString settings = folder + QStringLiteral("/tool.ini");
    const QString elsewhere = environment.path(QStringLiteral("dotfiles/tool.ini"));
    WatchedPaths watched({settings});
    EXPECT_EQ(watched.watch.watchedFolders(), QStringList{environment.root()});

    const struct
    {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"its folder's folder made", [&] { ASSERT_TRUE(QDir().mkdir(environment.path(QStringLiteral("config")))); }},
        {"its folder made", [&] { ASSERT_TRUE(QDir().mkdir(folder)); }},
        {"written", [&] { writeFile(settings, "[General]\nsavePath=/a\n"); }},
        {"written in place", [&] { writeFile(settings, "[General]\nsavePath=/b\n"); }},
        {"replaced", [&] { replaceAtomically(settings, "[General]\nsavePath=/c\n"); }},
        {"replaced again", [&] { replaceAtomically(settings, "[General]\nsavePath=/d\n"); }},
        {"its attributes changed", [&] { ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner)); }},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(settings)); }},
        {"made a FIFO", [&] { HostileFiles::fifo(settings); }},
        {"the FIFO replaced by a file", [&] { replaceAtomically(settings, "[General]\nsavePath=/e\n"); }},
        {"made a link to a file elsewhere",
         [&] {
             writeFile(elsewhere, "[General]\nsavePath=/f\n");
             ASSERT_TRUE(QFile::remove(settings));
             ASSERT_TRUE(QFile::link(elsewhere, settings));
         }},
        {"the linked file written", [&] { writeFile(elsewhere, "[General]\nsavePath=/g\n"); }},
        {"the linked file replaced", [&] { replaceAtomically(elsewhere, "[General]\nsavePath=/h\n"); }},
        {"its folder removed", [&] { ASSERT_TRUE(QDir(folder).removeRecursively()); }},
        {"its folder made again", [&] { ASSERT_TRUE(QDir().mkdir(folder)); }},
        {"written once back", [&] { writeFile(settings, "[General]\nsavePath=/i\n"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(watched.tellsAfter(settings, step.change));
    }
    EXPECT_EQ(watched.watch.watchedFolders(), QStringList{folder});
}

// A file being made is told once its writer closes it, not while it is still empty; a file of
// another name beside it is never told. The change of another watched path shows the moment passed.
TEST(PathWatch, AFileBeingWrittenIsToldOnceItsWriterClosesIt)
{
    TestEnvironment environment;
    const QString settings = environment.path(QStringLiteral("user-dirs.dirs"));
    const QString marker = environment.path(QStringLiteral("marker"));
    WatchedPaths watched({settings, marker});

    QFile writer(settings);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writeFile(environment.path(QStringLiteral("user-dirs.dirs.tmp")), "beside it");
    EXPECT_TRUE(watched.tellsAfter(marker, [&] { writeFile(marker, "moment"); }));
    EXPECT_FALSE(watched.told(settings));

    EXPECT_TRUE(watched.tellsAfter(settings, [&] {
        writer.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        writer.close();
    }));
    EXPECT_EQ(watched.changes, QList<QStringList>{{settings}});
}

// A folder is told by its own entry (made, renamed away, removed), not by what is saved into it or
// beside it: screenshots landing in the Pictures folder do not count as a change of its Screenshots
// folder.
TEST(PathWatch, TellsAFolderByItsOwnEntryNotByWhatItHolds)
{
    TestEnvironment environment;
    const QString pictures = environment.path(QStringLiteral("Pictures"));
    const QString screenshots = pictures + QStringLiteral("/Screenshots");
    const QString marker = environment.path(QStringLiteral("marker"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    WatchedPaths watched({screenshots, marker});

    EXPECT_TRUE(watched.tellsAfter(screenshots, [&] { ASSERT_TRUE(QDir().mkdir(screenshots)); }));
    watched.changes.clear();
    writeFile(pictures + QStringLiteral("/Screenshot from 2026-12-14 10-00-00.png"), "beside it");
    writeFile(screenshots + QStringLiteral("/Screenshot from 2026-12-14 10-00-01.png"), "in it");
    EXPECT_TRUE(watched.tellsAfter(marker, [&] { writeFile(marker, "moment"); }));
    EXPECT_FALSE(watched.told(screenshots));

    EXPECT_TRUE(watched.tellsAfter(screenshots, [&] {
        ASSERT_TRUE(QDir().rename(screenshots, pictures + QStringLiteral("/Old")));
    })) << "renamed away";
    EXPECT_TRUE(watched.tellsAfter(screenshots, [&] { ASSERT_TRUE(QDir().mkdir(screenshots)); })) << "made again";
    EXPECT_TRUE(watched.tellsAfter(screenshots, [&] { ASSERT_TRUE(QDir(screenshots).removeRecursively()); }))
        << "removed";

    // Once the paths are others, the old ones are not told.
    watched.watch.setPaths({marker});
    EXPECT_EQ(watched.watch.watchedFolders(), QStringList{environment.root()});
    watched.changes.clear();
    ASSERT_TRUE(QDir().mkdir(screenshots));
    EXPECT_TRUE(watched.tellsAfter(marker, [&] { writeFile(marker, "moment again"); }));
    EXPECT_FALSE(watched.told(screenshots));
}
