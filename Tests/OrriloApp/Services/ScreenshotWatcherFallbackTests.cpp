#include "OrriloPlatform/Files/FileEventStream.h"
#include "StandardErrorCapture.h"
#include "WatcherFixture.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// A stream maker that fails as inotify does once the user's instances are all taken, the first
// `failures` times; then it makes the real stream.
ScreenshotWatcher::StreamMaker failingFirst(int failures, std::shared_ptr<std::atomic<int>> attempts)
{
    return [failures, attempts](const QString& folder, FileEventStream::Callback callback, QString* error) {
        if (attempts->fetch_add(1) < failures) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(EMFILE));
            return std::unique_ptr<FileEventStream>();
        }
        return ScreenshotWatcher::makeFileEventStream(folder, std::move(callback), error);
    };
}

QByteArray halfOf(const QByteArray& bytes) { return bytes.left(bytes.size() / 2); }

} // namespace

// Without the folder's events (the user's inotify instances all taken) every tick of the poll lists
// the folder, so a screenshot shows at the first tick after it is whole, however its writer went
// about it: a file already whole, one made empty and filled only later (a tool that makes its file
// before it grabs the screen), and one half written when a tick found it. The two slow ones are
// given up meanwhile and taken up again once they changed.
TEST(ScreenshotWatcherWithoutEvents, EachTickOfThePollFindsTheFileOnceItIsWhole)
{
    const QByteArray picture = TestPictures::solidPng(Qt::darkRed, QSize(320, 200));
    const struct
    {
        const char* name;
        // What the file holds at the first tick; empty when nothing is there yet.
        std::optional<QByteArray> before;
    } cases[] = {
        {"written whole", std::nullopt},
        {"made empty, written later", QByteArray()},
        {"half written at a tick", halfOf(picture)},
    };
    WatcherFixture fixture;
    const auto attempts = std::make_shared<std::atomic<int>>(0);
    fixture.makeStream = failingFirst(std::numeric_limits<int>::max(), attempts);
    ScreenshotWatcher& watcher = fixture.watch();
    ASSERT_EQ(watcher.watchedFolder(), fixture.folder);
    ASSERT_FALSE(watcher.hasEventStream());
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString shot = fixture.folder + QStringLiteral("/Screenshot 2026-12-17 at 10.00.0%1.png").arg(index++);
        if (row.before) {
            writeFile(shot, *row.before);
            fixture.tick();
            // The wait for a file that does not get whole ends: only a later tick can find it now.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.isWaitingFor(shot); }, 10000));
            EXPECT_FALSE(fixture.reports.contains(shot));
        }
        writeFile(shot, picture);
        fixture.tick();
        EXPECT_TRUE(fixture.waitForReport(shot));
    }
    EXPECT_EQ(fixture.reports.size(), 3);
    EXPECT_FALSE(watcher.hasEventStream());
}

// The stream that could not be made at the start is asked for again at each tick; once the system
// gives it, files show by their events alone. The failure is logged once, with its reason.
TEST(ScreenshotWatcherWithoutEvents, TheFolderIsAskedForItsEventsAgainAtEachTick)
{
    WatcherFixture fixture;
    const auto attempts = std::make_shared<std::atomic<int>>(0);
    fixture.makeStream = failingFirst(3, attempts);
    StandardErrorCapture log;
    ScreenshotWatcher& watcher = fixture.watch();
    ASSERT_EQ(watcher.watchedFolder(), fixture.folder);
    EXPECT_FALSE(watcher.hasEventStream());
    fixture.tick();
    fixture.tick();
    EXPECT_FALSE(watcher.hasEventStream());
    EXPECT_EQ(attempts->load(), 3);
    fixture.tick();
    EXPECT_TRUE(watcher.hasEventStream());
    EXPECT_EQ(attempts->load(), 4);
    EXPECT_EQ(log.text().count("Failed to create FSEvent stream for " + QFile::encodeName(fixture.folder) + ": "
                               + std::strerror(EMFILE)),
              1)
        << log.text().toStdString();

    // No tick from here on: the folder's events alone report the file.
    const QString shot =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 11.00.00.png"));
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_EQ(attempts->load(), 4);
}
