#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotLocationResolver.h"
#include "Services/ScreenshotWatcher.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

TEST(ScreenshotWatcher, ReportsEachFileOnceInOneSpellingHoweverTheFolderIsWritten)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const struct
    {
        const char* folder;
        const char* spelling;
    } cases[] = {
        {"parent", "parent/x/../Screenshots"},
        {"current", "current/./Screenshots/"},
        {"doubled", "doubled//Screenshots"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.spelling);
        const QString folder = environment.path(QLatin1String(testCase.folder) + QStringLiteral("/Screenshots"));
        QDir().mkpath(folder);
        QDir().mkpath(environment.path(QLatin1String(testCase.folder) + QStringLiteral("/x")));
        const QString spelling = environment.root() + QLatin1Char('/') + QLatin1String(testCase.spelling);
        ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(),
                                  [spelling] { return spelling; });
        QStringList reports;
        QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                         [&](const QString& path, std::optional<quint32>) { reports.append(path); });
        watcher.restartWatcher(false);
        EXPECT_EQ(watcher.watchedFolder(), folder);

        const QString shot = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.00.00.png"), "image");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 10000));
        // A rescan lists the folder again; it must find the file it already reported.
        watcher.scanDirectoryForNewScreenshots();
        // Reports come in the order the watcher looked at the files, so once a file written after
        // the rescan has been reported, a second report of the first one would have come too.
        const QString later = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.00.01.png"), "image");
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(later); }, 10000));
        EXPECT_EQ(reports, (QStringList{shot, later}));
    }
}

TEST(ScreenshotWatcher, AFolderDeletedAndCreatedAgainIsWatchedAgain)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    // No polling: only the folder's change events can report a file.
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QDir().mkpath(folder);
    // The stream may see the folder back after the file is written: either way it is reported.
    const QString shot = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.30.00.png"), "image");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
}

// A file that Orrilo itself moves to a screenshot-like name (a rename in the editor or the island)
// is announced first and never reported as new, however quickly it moves there and back; a rename
// made by another program is a new file as before.
TEST(ScreenshotWatcher, FilesMovedByOrriloItselfAreNotReportedAgain)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);

    const QString shot = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.00.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    const QString renamed = folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.00 2.png");
    for (const auto& [from, to] : {std::pair{shot, renamed}, std::pair{renamed, shot}, std::pair{shot, renamed}}) {
        watcher.markPathKnown(to);
        ASSERT_TRUE(QFile::rename(from, to));
    }
    // Reports come in the order the watcher saw the files: once a file written after the renames is
    // reported, a report of the renamed one would have come too.
    const QString later = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.01.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(later); }, 10000));
    EXPECT_EQ(reports, (QStringList{shot, later}));

    const QString movedByAnother = folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.02.png");
    ASSERT_TRUE(QFile::rename(later, movedByAnother));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(movedByAnother); }, 10000));
}

TEST(ScreenshotWatcher, FollowsTheScreenshotToolsSettingAndReportsItsFilesButNoPhotos)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    const QString shots = environment.home() + QStringLiteral("/Shots");
    QDir().mkpath(pictures);
    QDir().mkpath(shots);
    ScreenshotSaveLocation location(
        {DesktopEnvironment::other, nullptr, [](const QString& program) { return program == "flameshot"; }});
    const OrriloReleaseTestConfiguration configuration({});
    ScreenshotWatcher watcher(settings, configuration, pictures, [&] {
        return ScreenshotLocationResolver::resolveFolder(settings, configuration, location);
    });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    EXPECT_EQ(watcher.watchedFolder(), pictures);

    // The user points Flameshot at another folder: the next tick watches it.
    const QString old = writeFile(shots + QStringLiteral("/2026-12-15_04-30.png"), "image");
    writeFile(environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + shots.toUtf8() + "\n");
    watcher.restartWatcher(false);
    watcher.scanDirectoryForNewScreenshots();
    EXPECT_EQ(watcher.watchedFolder(), shots);

    // A photo saved there stays undecided; Flameshot's next screenshot is reported, and only it.
    const QString photo = writeFile(shots + QStringLiteral("/holiday.png"), "image");
    const QString shot = writeFile(shots + QStringLiteral("/2026-12-15_04-36.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    EXPECT_EQ(reports, QStringList{shot});
    EXPECT_FALSE(reports.contains(old));
    EXPECT_FALSE(reports.contains(photo));
}

namespace {

// Sets a folder's modification time to an hour ago, as a folder left alone would have.
bool ageFolder(const QString& folder, qint64 secondsAgo = 3600)
{
    const timespec when{::time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

} // namespace

// At rest each location tick costs a few stat calls: the folder is listed again only when the
// folder, or the folder the settings name, has changed since its last listing, and such a change
// is noticed at the next tick.
TEST(ScreenshotWatcher, ALocationTickListsTheFolderOnlyWhenSomethingChanged)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    const QString shots = environment.home() + QStringLiteral("/Shots");
    QDir().mkpath(pictures);
    QDir().mkpath(shots);
    for (int index = 0; index < 20; ++index)
        writeFile(pictures + QStringLiteral("/Old %1.png").arg(index), "image");
    ASSERT_TRUE(ageFolder(pictures));
    ASSERT_TRUE(ageFolder(shots));
    ScreenshotSaveLocation location(
        {DesktopEnvironment::other, nullptr, [](const QString& program) { return program == "flameshot"; }});
    const OrriloReleaseTestConfiguration configuration({});
    // Listings happen on the watcher's queue.
    QMutex listingsLock;
    QStringList listings;
    ScreenshotWatcher watcher(
        settings, configuration, pictures,
        [&] { return ScreenshotLocationResolver::resolveFolder(settings, configuration, location); }, nullptr,
        [&](const QString& folder) {
            QMutexLocker locker(&listingsLock);
            listings.append(folder);
            return ScreenshotWatcher::existingImagePaths(folder);
        });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), pictures);
    // The listings a tick made; watchedFolder() returns once the queued check has run.
    const auto tick = [&] {
        listingsLock.lock();
        listings.clear();
        listingsLock.unlock();
        watcher.checkForLocationChanges();
        EXPECT_FALSE(watcher.watchedFolder().isEmpty());
        QMutexLocker locker(&listingsLock);
        return listings;
    };
    {
        QMutexLocker locker(&listingsLock);
        ASSERT_EQ(listings, QStringList{pictures});
    }
    const int resolutions = location.resolutionCount();
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(tick(), QStringList{}) << "tick " << index;
    EXPECT_EQ(location.resolutionCount(), resolutions);

    // A new entry changes the folder's modification time: the next tick lists it. Until the time is
    // old enough to be sure of, each tick lists it again.
    const QString shot = writeFile(pictures + QStringLiteral("/Screenshot 2026-12-16 at 08.00.00.png"), "image");
    EXPECT_EQ(tick(), QStringList{pictures});
    EXPECT_EQ(tick(), QStringList{pictures});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    ASSERT_TRUE(ageFolder(pictures, 1800));
    EXPECT_EQ(tick(), QStringList{pictures});
    EXPECT_EQ(tick(), QStringList{});

    // The screenshot tool's settings now name another folder: the next tick watches and lists it.
    const int before = location.resolutionCount();
    writeFile(environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + shots.toUtf8() + "\n");
    EXPECT_TRUE(tick().contains(shots));
    EXPECT_EQ(watcher.watchedFolder(), shots);
    EXPECT_EQ(location.resolutionCount(), before + 1);
    EXPECT_EQ(tick(), QStringList{});

    // Another folder put in its place with the same modification time is a different folder. The
    // watcher may see the move for itself before the tick does: either way the new folder is listed.
    listingsLock.lock();
    listings.clear();
    listingsLock.unlock();
    ASSERT_TRUE(QDir().rename(shots, environment.home() + QStringLiteral("/Shots.old")));
    QDir().mkpath(shots);
    const QString moved = writeFile(shots + QStringLiteral("/2026-12-16_08-00.png"), "image");
    ASSERT_TRUE(ageFolder(shots, 1800));
    watcher.checkForLocationChanges();
    EXPECT_FALSE(watcher.watchedFolder().isEmpty());
    {
        QMutexLocker locker(&listingsLock);
        EXPECT_TRUE(listings.contains(shots)) << listings.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(moved); }, 10000));
}
