/*
 * End-to-end tests of the road a screenshot takes into the app's library. Each test starts an
 * AppProcess in its own TestEnvironment, puts files where the app looks or hands them to it, then
 * checks the events the app logs (screenshot_detected and others) and the state it reports: count,
 * latest and selected path. RoadFixture points the app at a folder of the test's own, so it must
 * get its environment entries before start() launches the process. Other tests go through launch
 * arguments, a request file in the diagnostics folder, a driver program on a private D-Bus, and
 * the system's screen capture preferences.
 */
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A running app that watches its own test screenshot folder.
struct RoadFixture
{
    // Members are built in the order they are declared, so environment must come first: folder and
    // app are both built from it.
    TestEnvironment environment;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};

    // The folder is made before the app launches, so it already exists when the watcher first
    // scans it.
    RoadFixture() { QDir().mkpath(folder); }

    QString shot(const QString& name) const { return folder + QLatin1Char('/') + name; }

    void start(const QStringList& arguments = {})
    {
        // Inserted before app.start(), because the launched process only sees what its environment
        // held when it started.
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start(arguments);
        // An ASSERT inside a helper only returns from start(), not from the test, so a failed
        // start leaves the calling test running.
        ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    }

    bool waitForDetected(const QString& path, int count = 1)
    {
        // A count above one is for a path reported again: for example, a file removed and written
        // back needs 2 matches of its path.
        return app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).count(path) >= count; });
    }
};

} // namespace

TEST(ScreenshotRoad, SeededFilesAreInTheLibraryOldestFirstWithinTheHistoryLimit)
{
    RoadFixture fixture;
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
    // A history limit of 3 against four seeded pictures, so one of them falls outside the library.
    suite.set(QStringLiteral("settings.maxHistory"), qlonglong(3));
    const QStringList seeded{QStringLiteral("first.PNG"), QStringLiteral("second.png"), QStringLiteral("third.jpg"),
                             QStringLiteral("fourth.png")};
    for (const QString& name : seeded) {
        writeFile(fixture.shot(name), TestPictures::solidPng());
        // The pauses space out the files' write times, so oldest first has one clear order.
        QThread::msleep(5);
    }
    writeFile(fixture.shot(QStringLiteral("notes.txt")), "text");
    writeFile(fixture.shot(QStringLiteral(".hidden.png")), TestPictures::solidPng());
    fixture.start();

    QStringList expectedOrder;
    for (const QString& name : seeded)
        expectedOrder.append(fixture.shot(name));
    // All four pictures are taken in, in the order they were written; notes.txt and .hidden.png
    // are not, as the expected list leaves them out.
    EXPECT_EQ(fixture.app.eventPaths(QStringLiteral("release_test_seed_ingested_on_launch")), expectedOrder);
    const auto state = fixture.app.state();
    ASSERT_TRUE(state.has_value());
    // Four taken in but three kept: the limit set above, with the newest, fourth.png, as latest
    // and selected.
    EXPECT_EQ(state->screenshotCount, 3);
    EXPECT_EQ(state->latestScreenshotPath, fixture.shot(QStringLiteral("fourth.png")));
    EXPECT_EQ(state->selectedScreenshotPath, fixture.shot(QStringLiteral("fourth.png")));
    // Files that were there at the start are never reported as new. The watcher looks at the
    // folder's files in turn, the launch's scan first: once a screenshot made now is reported, a
    // report of a seeded file would have come before it.
    const QString later = fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 09.00.00.png"));
    writeFile(later, TestPictures::solidPng());
    ASSERT_TRUE(fixture.waitForDetected(later));
    // An exact match with {later} shows that no seeded file was reported as new.
    EXPECT_EQ(fixture.app.eventPaths(QStringLiteral("screenshot_detected")), QStringList{later});
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
}

TEST(ScreenshotRoad, ANewScreenshotIsReportedOnceHoweverItArrives)
{
    RoadFixture fixture;
    fixture.start();

    const QString whole = fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));
    writeFile(whole, TestPictures::solidPng());
    ASSERT_TRUE(fixture.waitForDetected(whole));

    // Written slowly, in pieces.
    const QString slow = fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 10.00.01.png"));
    const QByteArray bytes = TestPictures::solidPng(Qt::magenta);
    {
        QFile file(slow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes 64 bytes at a time with a flush and a 15 ms pause; for example, a 640-byte
        // picture would go in 10 pieces over about 150 ms.
        for (qsizetype offset = 0; offset < bytes.size(); offset += 64) {
            file.write(bytes.mid(offset, 64));
            file.flush();
            QThread::msleep(15);
        }
    }
    ASSERT_TRUE(fixture.waitForDetected(slow));

    // Renamed into the folder from elsewhere on the same file system.
    const QString staged =
        writeFile(fixture.environment.path(QStringLiteral("staging/Screenshot 2026-12-14 at 10.00.02.png")),
                  TestPictures::solidPng());
    const QString moved = fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 10.00.02.png"));
    // Arrives as a rename within one file system, not as a write into the folder.
    ASSERT_TRUE(QFile::rename(staged, moved));
    ASSERT_TRUE(fixture.waitForDetected(moved));

    // Removed and written again: reported again.
    QFile::remove(whole);
    // The pause keeps the removal apart from the new write of the same path.
    QTest::qWait(300);
    writeFile(whole, TestPictures::solidPng(Qt::yellow));
    ASSERT_TRUE(fixture.waitForDetected(whole, 2));

    // Four reports: whole, slow, moved, and whole again after it was rewritten.
    EXPECT_EQ(fixture.app.events(QStringLiteral("screenshot_detected")).size(), 4);
    const auto state = fixture.app.state();
    // Three screenshots although there were four reports: whole is one library entry, and as the
    // last one written it is the latest.
    EXPECT_EQ(state->screenshotCount, 3);
    EXPECT_EQ(state->latestScreenshotPath, whole);
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
}

TEST(ScreenshotRoad, FilesThatAreNotNewScreenshotsAreNotReported)
{
    RoadFixture fixture;
    fixture.start();
    // Files that must not count: one in a subfolder, endings .gif and .tif, a name that is not a
    // screenshot's, and an empty file.
    writeFile(fixture.shot(QStringLiteral("sub/Screenshot 2026-12-14 at 11.00.00.png")), TestPictures::solidPng());
    writeFile(fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 11.00.01.gif")), TestPictures::solidPng());
    writeFile(fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 11.00.02.tif")), TestPictures::solidPng());
    writeFile(fixture.shot(QStringLiteral("holiday.png")), TestPictures::solidPng());
    writeFile(fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 11.00.03.png")), QByteArray());
    // The watcher looks at the files in the order they came: once a screenshot written after them
    // is reported, it has looked at each of them, and one it took for a screenshot would have been
    // reported first. Each is known to it from then on, so no rescan reports it later either.
    const QString later = fixture.shot(QStringLiteral("Screenshot 2026-12-14 at 11.00.04.png"));
    writeFile(later, TestPictures::solidPng());
    ASSERT_TRUE(fixture.waitForDetected(later));
    // Only the later file, so none of the five files above was reported.
    EXPECT_EQ(fixture.app.eventPaths(QStringLiteral("screenshot_detected")), QStringList{later});
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
}

TEST(ScreenshotRoad, TheDriverBringsFilesInByArgumentRequestFileAndNotification)
{
    RoadFixture fixture;
    // The notification goes over a bus of this test alone: other tests' apps must not hear it.
    DBusDaemon bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Set before start; the driver below copies app.environment, so it reaches the app over the
    // same bus.
    fixture.app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    const QString byArgument =
        writeFile(fixture.environment.path(QStringLiteral("elsewhere/argument.png")), TestPictures::solidPng());
    const QString byRequest =
        writeFile(fixture.environment.path(QStringLiteral("elsewhere/request.png")), TestPictures::solidPng());
    const QString byNotification =
        writeFile(fixture.environment.path(QStringLiteral("elsewhere/notification.png")), TestPictures::solidPng());
    // A request waiting at launch is served at the end of the launch.
    writeFile(fixture.app.diagnosticsFolder() + QStringLiteral("/ingest-screenshot-request.txt"),
              "  " + byRequest.toUtf8() + "\n");
    fixture.start({QStringLiteral("--release-test-ingest"), byArgument});

    EXPECT_EQ(fixture.app.eventPaths(QStringLiteral("release_test_launch_ingest_requested")), QStringList{byArgument});
    ASSERT_TRUE(fixture.waitForDetected(byArgument));
    EXPECT_EQ(fixture.app.eventPaths(QStringLiteral("release_test_request_consumed")), QStringList{byRequest});
    ASSERT_TRUE(fixture.waitForDetected(byRequest));
    // Once it has been consumed, the request file is gone.
    EXPECT_FALSE(QFile::exists(fixture.app.diagnosticsFolder() + QStringLiteral("/ingest-screenshot-request.txt")));

    QProcess driver;
    driver.setProcessEnvironment(fixture.app.environment);
    driver.start(QStringLiteral(ORRILO_TEST_DRIVER), {QStringLiteral("post-ingest"), byNotification});
    // The driver gets at most 10 seconds, and its standard error is shown if it fails.
    ASSERT_TRUE(driver.waitForFinished(10000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    ASSERT_TRUE(fixture.waitForDetected(byNotification));

    // The update-check token, through the poll.
    writeFile(fixture.app.diagnosticsFolder() + QStringLiteral("/ingest-screenshot-request.txt"),
              "__check_for_updates__\n");
    // The token goes through the same request file, but it is taken as an update check and not as
    // a path.
    ASSERT_TRUE(fixture.app.waitFor(
        [&] { return !fixture.app.events(QStringLiteral("release_test_update_check_consumed")).isEmpty(); }));
    EXPECT_FALSE(fixture.app.events(QStringLiteral("release_test_request_detected")).isEmpty());
    // Still three: the token added nothing to the library.
    EXPECT_EQ(fixture.app.state()->screenshotCount, 3);
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
}

TEST(ScreenshotRoad, TheWatcherFollowsAChangeOfTheScreenshotLocation)
{
    TestEnvironment environment;
    const QString first = environment.path(QStringLiteral("First"));
    const QString second = environment.path(QStringLiteral("Second"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    // The location is set before launch, so the watcher starts on First.
    ScreenCapturePreferences::setValue(QStringLiteral("location"), first);
    AppProcess app(environment);
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();

    const QString inFirst =
        writeFile(first + QStringLiteral("/Screenshot 2026-12-14 at 12.00.00.png"), TestPictures::solidPng());
    ASSERT_TRUE(app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).contains(inFirst); }));
    ScreenCapturePreferences::setValue(QStringLiteral("location"), second);
    // Files already there when the watcher moves over are not new: keep adding screenshots until
    // one made after the move (the poll runs every second under the harness) is reported.
    QStringList written;
    const bool followed = app.waitFor(
        [&] {
            // Each try adds one more file named from the count so far: the third try writes
            // "12.00.02.png". A file written before the watcher moves over is not new, so only a
            // later one can be reported.
            written.append(writeFile(second
                                         + QStringLiteral("/Screenshot 2026-12-14 at 12.00.%1.png")
                                               .arg(written.size(), 2, 10, QLatin1Char('0')),
                                     TestPictures::solidPng()));
            QTest::qWait(250);
            // Matching on the folder plus "/" keeps a path in a sibling such as "SecondX" from
            // counting.
            for (const QString& path : app.eventPaths(QStringLiteral("screenshot_detected")))
                if (path.startsWith(second + QLatin1Char('/')))
                    return true;
            return false;
        },
        15000);
    EXPECT_TRUE(followed);
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(ScreenshotRoad, QuittingRestoresTheSystemThumbnailTheAppSwitchedOff)
{
    TestEnvironment environment;
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
    // Only the request is stored before launch; the app itself sets show-thumbnail off and records
    // that it is active.
    suite.set(QStringLiteral("settings.disableFloatingThumbnail.requested"), true);
    AppProcess app(environment);
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    EXPECT_EQ(ScreenCapturePreferences::value(QStringLiteral("show-thumbnail")), QVariant(false));
    EXPECT_TRUE(suite.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.active")));
    EXPECT_TRUE(app.state()->floatingThumbnailDisabledRequested);

    // Quitting on SIGTERM should turn show-thumbnail back on.
    EXPECT_EQ(app.stop(SIGTERM), 0);
    EXPECT_EQ(ScreenCapturePreferences::value(QStringLiteral("show-thumbnail")), QVariant(true));
    // The active key is removed outright rather than set to false, while the request is kept for
    // the next launch.
    EXPECT_FALSE(suite.object(QStringLiteral("settings.disableFloatingThumbnail.active")).has_value());
    EXPECT_TRUE(suite.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.requested")));
}
