#include "Backdrop.h"
#include "DesktopRun.h"
#include "NamespaceLaunch.h"
#include "WindowManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// How the screenshot of a name goes before a new one is saved under it.
enum class Way { deletedOnTheIsland, removed, movedOut, renamedWithin };

struct Departure
{
    const char* name;
    Way way;
};

// A colour of its own for each picture of a run.
QColor colourFor(int index) { return QColor::fromHsv((index * 47) % 360, 255, 200); }

} // namespace

// A screenshot is gone from its name (Delete on the island, removed by another program, moved out
// of the folder, renamed within it) and a tool saves a new one under that name 0.2 to 3 seconds
// later: the island shows the new picture, read from the screen, whether the folder's events come
// or not (the user's inotify instances all taken). A screenshot renamed within the folder stays in
// the library under its new name. The real bundle under openbox, as a user past the onboarding.
TEST(NameUsedAgain, TheIslandShowsTheNewScreenshotHoweverTheOldOneWent)
{
    if (!NamespaceLaunch::isAvailable())
        GTEST_SKIP() << "this machine makes no user namespaces";
    const Departure departures[] = {
        {"deleted on the island", Way::deletedOnTheIsland},
        {"removed", Way::removed},
        {"moved out of the folder", Way::movedOut},
        {"renamed within the folder", Way::renamedWithin},
    };
    const int gapsMilliseconds[] = {200, 1000, 3000};
    for (const bool withEvents : {true, false}) {
        SCOPED_TRACE(withEvents ? "with events" : "without events");
        DesktopRun run;
        WindowManager manager(run.display, run.environment, WindowManager::Program::openbox, run.bus.address());
        ASSERT_TRUE(manager.isRunning()) << manager.describe().toStdString();
        // Room for every screenshot of the run: none leaves the library by its history limit.
        run.suite.set(QStringLiteral("settings.maxHistory"), qlonglong(100));
        if (!withEvents) {
            run.app.isolation = NamespaceLaunch{};
            run.app.isolation->withoutFileEvents = true;
        }
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        const QString elsewhere = run.environment.path(QStringLiteral("Elsewhere"));
        QDir().mkpath(elsewhere);

        int index = 0;
        for (const Departure& departure : departures) {
            for (const int gap : gapsMilliseconds) {
                SCOPED_TRACE(departure.name);
                SCOPED_TRACE(gap);
                ++index;
                const QString name =
                    QStringLiteral("Screenshot 2026-12-19 at 10.%1.00.png").arg(index, 2, 10, QLatin1Char('0'));
                const QString shot = run.shoot(name, colourFor(2 * index));
                ASSERT_FALSE(shot.isEmpty()) << run.app.standardError().toStdString();
                ASSERT_TRUE(run.pointAt(QPoint(40, 40)));
                ASSERT_TRUE(run.islandPreviewShows(colourFor(2 * index)));
                const auto before = run.app.state();
                ASSERT_TRUE(before);

                QString renamed;
                switch (departure.way) {
                case Way::deletedOnTheIsland:
                    ASSERT_TRUE(run.pressOnIsland(QStringLiteral("Delete")));
                    ASSERT_TRUE(run.app.waitFor([&] { return !QFileInfo::exists(shot); }));
                    ASSERT_TRUE(run.pointAt(QPoint(40, 40)));
                    break;
                case Way::removed:
                    ASSERT_TRUE(QFile::remove(shot));
                    break;
                case Way::movedOut:
                    ASSERT_TRUE(QFile::rename(shot, elsewhere + QLatin1Char('/') + name));
                    break;
                case Way::renamedWithin:
                    renamed = run.folder + QStringLiteral("/Kept %1.png").arg(index);
                    ASSERT_TRUE(QFile::rename(shot, renamed));
                    break;
                }
                QTest::qWait(gap);
                const qsizetype detections = run.app.eventPaths(QStringLiteral("screenshot_detected")).count(shot);
                writeFile(shot, solidPng(colourFor(2 * index + 1)));
                EXPECT_TRUE(run.app.waitFor([&] {
                    return run.app.eventPaths(QStringLiteral("screenshot_detected")).count(shot) > detections;
                })) << "the new screenshot was never reported";
                EXPECT_TRUE(run.islandPreviewShows(colourFor(2 * index + 1)))
                    << "the preview shows " << Backdrop::describe(run.islandPreviewColour()).toStdString();
                const auto state = run.app.state();
                ASSERT_TRUE(state);
                EXPECT_EQ(state->latestScreenshotPath, shot);
                // The old screenshot's item went with it, or (renamed) stays beside the new one.
                EXPECT_EQ(state->screenshotCount, before->screenshotCount + (renamed.isEmpty() ? 0 : 1));
                if (!renamed.isEmpty()) {
                    EXPECT_FALSE(run.app.eventPaths(QStringLiteral("screenshot_detected")).contains(renamed));
                }
            }
        }
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}
