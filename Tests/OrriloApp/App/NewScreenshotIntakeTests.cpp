/*
 * Tests how reports of new screenshots are taken in: handleNewScreenshot queues each report, and
 * later turns of the event loop handle at most maximumReportsPerTurn of them, in the order they
 * came. The fixture records, for every turn, the island requests with their display, the handled
 * paths, and the release-test events written to the diagnostics folder. The tests check which
 * reports reach the library, that the first screenshot is tracked once, that a path reported again
 * while it is still being handled is dropped, and that the library announces and the island is
 * asked for once per turn.
 */
#include "App/NewScreenshotIntake.h"
#include "JsonStream.h"
#include "LibraryFixture.h"
#include "StandardErrorCapture.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct IntakeFixture : LibraryFixture
{
    // makeStore can be called here because the base fixture is fully built before any member of
    // this class.
    NewScreenshotIntake intake{makeStore(), diagnostics, tracker, defaults};
    QList<std::optional<quint32>> islandDisplays;
    QStringList handled;

    IntakeFixture()
    {
        // The lambdas append to this fixture's lists; intake is a member, so its connections end
        // with the fixture.
        QObject::connect(&intake, &NewScreenshotIntake::islandRequested,
                         [this](std::optional<quint32> displayID) { islandDisplays.append(displayID); });
        QObject::connect(&intake, &NewScreenshotIntake::screenshotHandled,
                         [this](const QString& path) { handled.append(path); });
    }

    bool waitForHandled(qsizetype count) const
    {
        // At least count rather than exactly, so a test can wait for a running total; gives false
        // after 5 seconds.
        return QTest::qWaitFor([&] { return handled.size() >= count; }, 5000);
    }

    // The (name, path) of each recorded release-test event.
    QList<QPair<QString, QString>> events() const
    {
        QList<QPair<QString, QString>> result;
        // events.jsonl holds one JSON object per event; an event whose metadata has no path yields
        // an empty string.
        for (const QJsonObject& event :
             parseJsonObjectStream(readFile(environment.path(QStringLiteral("diagnostics/events.jsonl")))))
            result.append(
                {event.value(QStringLiteral("name")).toString(),
                 event.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("path")).toString()});
        return result;
    }
};

} // namespace

TEST(NewScreenshotIntake, HandlesAReportInALaterTurnAndTheFirstScreenshotOnlyOnce)
{
    IntakeFixture fixture;
    StandardErrorCapture log;
    QSignalSpy added(&fixture.intake, &NewScreenshotIntake::screenshotAdded);
    const QString bogus = fixture.folder + QStringLiteral("/missing.png");
    const QString first = fixture.makeImage(QStringLiteral("first.png"));
    const QString second = fixture.makeImage(QStringLiteral("second.png"));

    // A path that does not exist, on display 7.
    fixture.intake.handleNewScreenshot(bogus, 7u);
    EXPECT_TRUE(fixture.handled.isEmpty());
    // Nothing is handled in the calling turn; the poll runs the event loop until the queued report
    // is handled.
    ASSERT_TRUE(fixture.waitForHandled(1));
    // A file the library does not take still shows the island and is recorded, but is not the
    // first screenshot.
    EXPECT_TRUE(fixture.store->items().isEmpty());
    EXPECT_EQ(fixture.islandDisplays, (QList<std::optional<quint32>>{7u}));
    // The flag stays unset because the missing file never entered the library.
    EXPECT_FALSE(fixture.defaults.boolForKey(QStringLiteral("analytics.firstScreenshotTracked")));

    fixture.intake.handleNewScreenshot(first, std::nullopt);
    fixture.intake.handleNewScreenshot(second, std::nullopt);
    ASSERT_TRUE(fixture.waitForHandled(3));
    // Items are newest first, so the second file leads.
    EXPECT_EQ(fixture.store->items().first().fileURL, second);
    // Only files the library took count as captures.
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toString(), first);
    EXPECT_TRUE(fixture.defaults.boolForKey(QStringLiteral("analytics.firstScreenshotTracked")));
    // One first-screenshot event, for the first file the library took, although the missing file
    // was handled before it.
    EXPECT_EQ(log.text().count("Tracked event: first_screenshot_taken"), 1);
    EXPECT_TRUE(log.text().contains("Tracked event: first_screenshot_taken [path=" + first.toUtf8() + "]"));
    const QString detected = QStringLiteral("screenshot_detected");
    // Every report writes screenshot_detected, taken or not, in the order reported.
    EXPECT_EQ(fixture.events(),
              (QList<QPair<QString, QString>>{{detected, bogus}, {detected, first}, {detected, second}}));
}

TEST(NewScreenshotIntake, AReportOfAPathStillBeingHandledIsDropped)
{
    IntakeFixture fixture;
    const QString shot = fixture.makeImage(QStringLiteral("shot.png"));
    // The same file with a ./ step, which counts as the same path while the first report is in
    // flight.
    const QString respelled = fixture.folder + QStringLiteral("/./shot.png");
    // While the island is being shown the event loop runs again (as for a modal panel), and the
    // same file is reported a second time, spelled differently.
    bool reentered = false;
    // Runs inside the handling of the first report: it reports the file again and runs the event
    // loop, so the second report is handled while the first is still open.
    QObject::connect(&fixture.intake, &NewScreenshotIntake::islandRequested, [&] {
        // The guard stops later island requests, such as the one for the report at the end, from
        // reporting yet again.
        if (reentered)
            return;
        reentered = true;
        fixture.intake.handleNewScreenshot(respelled, std::nullopt);
        QCoreApplication::processEvents();
    });
    fixture.intake.handleNewScreenshot(shot, std::nullopt);
    ASSERT_TRUE(fixture.waitForHandled(1));
    EXPECT_EQ(fixture.handled, QStringList{shot});
    // The ignored duplicate is recorded before the first report's detection, so that detection is
    // written only after its island request returns.
    EXPECT_EQ(fixture.events(), (QList<QPair<QString, QString>>{{QStringLiteral("screenshot_duplicate_ignored"), shot},
                                                                {QStringLiteral("screenshot_detected"), shot}}));

    // Once the first report is through, the same file is handled again.
    fixture.intake.handleNewScreenshot(respelled, std::nullopt);
    // Once the first report is through, the respelled path is handled and kept in its own
    // spelling.
    ASSERT_TRUE(fixture.waitForHandled(2));
    EXPECT_EQ(fixture.handled, (QStringList{shot, respelled}));
}

TEST(NewScreenshotIntake, ABurstIsHandledAFewReportsPerTurnInTheOrderItCame)
{
    IntakeFixture fixture;
    QStringList reported;
    // Three full turns' worth plus five, so the burst needs at least four turns.
    for (int i = 0; i < 3 * NewScreenshotIntake::maximumReportsPerTurn + 5; ++i) {
        reported.append(fixture.folder + QStringLiteral("/missing-%1.png").arg(i));
        fixture.intake.handleNewScreenshot(reported.last(), std::nullopt);
    }
    EXPECT_TRUE(fixture.handled.isEmpty());
    // One turn of the event loop takes at most a few; what was posted meanwhile waits for the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_GE(fixture.handled.size(), 1);
    EXPECT_LE(fixture.handled.size(), NewScreenshotIntake::maximumReportsPerTurn);
    ASSERT_TRUE(fixture.waitForHandled(reported.size()));
    // The order of reports holds across turns.
    EXPECT_EQ(fixture.handled, reported);
}

TEST(NewScreenshotIntake, TheReportsOfOneTurnAskForTheIslandOnceOnTheNewestDisplay)
{
    IntakeFixture fixture;
    int turnsHandled = 0;
    QObject::connect(&fixture.intake, &NewScreenshotIntake::reportsHandled, [&] { ++turnsHandled; });
    QStringList reported;
    // Each of the six reports names a display equal to its number, so the display in an island
    // request tells which report came last in its turn.
    for (quint32 display = 1; display <= 6; ++display) {
        reported.append(fixture.makeImage(QStringLiteral("shot-%1.png").arg(display)));
        fixture.intake.handleNewScreenshot(reported.last(), display);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    const qsizetype firstTurn = fixture.handled.size();
    ASSERT_GE(firstTurn, 1);
    // Every report of the turn is in the library before the island is asked for, once.
    EXPECT_EQ(fixture.islandDisplays, (QList<std::optional<quint32>>{quint32(firstTurn)}));
    // The newest item is the turn's last report, so every report of the turn was stored before the
    // request.
    EXPECT_EQ(fixture.store->items().first().fileURL, reported.at(firstTurn - 1));
    EXPECT_EQ(turnsHandled, 1);
    ASSERT_TRUE(fixture.waitForHandled(reported.size()));
    EXPECT_EQ(fixture.handled, reported);
    EXPECT_EQ(fixture.islandDisplays.last(), std::optional<quint32>(6u));
    // One island request per handled turn.
    EXPECT_EQ(fixture.islandDisplays.size(), turnsHandled);
    QStringList detected;
    for (const auto& [name, path] : fixture.events())
        if (name == QStringLiteral("screenshot_detected"))
            detected.append(path);
    EXPECT_EQ(detected, reported);
}

TEST(NewScreenshotIntake, TheSameFileTwiceInOneTurnIsTwoReports)
{
    IntakeFixture fixture;
    const QString shot = fixture.makeImage(QStringLiteral("shot.png"));
    fixture.intake.handleNewScreenshot(shot, std::nullopt);
    // Duplicates are dropped only while a report is being handled, so two reports in the same turn
    // are both handled and detected.
    fixture.intake.handleNewScreenshot(shot, std::nullopt);
    ASSERT_TRUE(fixture.waitForHandled(2));
    EXPECT_EQ(fixture.handled, (QStringList{shot, shot}));
    EXPECT_EQ(fixture.events(), (QList<QPair<QString, QString>>{{QStringLiteral("screenshot_detected"), shot},
                                                                {QStringLiteral("screenshot_detected"), shot}}));
}

TEST(NewScreenshotIntake, ABurstIsAnnouncedByTheLibraryOnceATurnAndTheStateHoldsAllOfIt)
{
    IntakeFixture fixture;
    // Room for all 30 files, so none is trimmed from the history.
    fixture.settings.setMaxHistory(50);
    ScreenshotStore& store = *fixture.store;
    int turns = 0;
    QList<qsizetype> itemsAtAnnouncement;
    QObject::connect(&fixture.intake, &NewScreenshotIntake::reportsHandled, [&] { ++turns; });
    // Records the item count at each library announcement.
    QObject::connect(&store, &ScreenshotStore::changed, [&] { itemsAtAnnouncement.append(store.items().size()); });
    QSignalSpy itemChanges(&store, &ScreenshotStore::itemsChanged);
    // The island follows the library: by the time it is asked for, the turn's files are announced.
    QList<qsizetype> announcedWhenIslandAsked;
    // Records how many announcements had come when the island was asked for.
    QObject::connect(&fixture.intake, &NewScreenshotIntake::islandRequested,
                     [&] { announcedWhenIslandAsked.append(itemsAtAnnouncement.size()); });
    QStringList reported;
    for (int i = 0; i < 30; ++i) {
        // Names are zero-padded to two digits, burst-00 to burst-29.
        reported.append(fixture.makeImage(QStringLiteral("burst-%1.png").arg(i, 2, 10, QLatin1Char('0'))));
        fixture.intake.handleNewScreenshot(reported.last(), std::nullopt);
    }
    ASSERT_TRUE(fixture.waitForHandled(reported.size()));

    // One announcement per turn, whatever the number of files the turn took in.
    EXPECT_EQ(itemsAtAnnouncement.size(), turns);
    // itemsChanged also fires once per turn.
    EXPECT_EQ(itemChanges.count(), turns);
    EXPECT_EQ(itemsAtAnnouncement.last(), reported.size());
    QList<qsizetype> expectedAnnounced;
    // The island request of turn k comes after the k-th announcement: with three turns the list is
    // 1, 2, 3.
    for (int turn = 1; turn <= turns; ++turn)
        expectedAnnounced.append(turn);
    EXPECT_EQ(announcedWhenIslandAsked, expectedAnnounced);
    QStringList newestFirst;
    // Prepending turns the newest-first items back into report order.
    for (const ScreenshotItem& item : store.items())
        newestFirst.prepend(item.fileURL);
    EXPECT_EQ(newestFirst, reported);

    // The release-test state, written once a turn, holds the whole burst.
    const auto state = fixture.diagnostics.loadPersistedState();
    // The state is written once a turn, and the last write covers all 30 files.
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->screenshotCount, reported.size());
    EXPECT_EQ(state->latestScreenshotPath, reported.last());
    EXPECT_EQ(state->selectedScreenshotPath, reported.last());
}
