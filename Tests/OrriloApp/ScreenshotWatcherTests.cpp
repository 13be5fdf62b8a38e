#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotLocationResolver.h"
#include "Services/ScreenshotWatcher.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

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
        ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), [spelling] { return spelling; });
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
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), [folder] { return folder; });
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
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), [folder] { return folder; });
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
    ScreenshotWatcher watcher(settings, configuration, [&] {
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
