/*
 * Tests for IslandItemDrag, the drag-out of screenshots from the island, with the drag session and
 * mouse button replaced by callbacks the fixture owns. Each start of a session records the dragged
 * items and the end callback; the test then calls that callback itself, or leaves it uncalled so
 * the drag's own reset timer clears the state. The dragging state reports are kept in order so a
 * test can check that true and false are each reported exactly once per drag-out. Queued start
 * results let a test refuse a start and see whether it is tried again while the button is held.
 */
#include "LibraryFixture.h"
#include "UI/Island/IslandItemDrag.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A library of four screenshots and a drag-out whose drag sessions and mouse button the test plays.
struct DragFixture
{
    LibraryFixture library;
    QList<ScreenshotItem> items;
    // Every value passed to the dragging-state callback, in order.
    QList<bool> stateReports;
    QList<QList<ScreenshotItem>> sessions;
    // The end callback of each session, in start order; calling one plays the session's end.
    QList<std::function<void()>> sessionEnds;
    // Answers for the next starts, taken from the front; once it is empty every start is accepted.
    QList<bool> startResults;
    bool leftButtonDown = false;
    std::unique_ptr<IslandItemDrag> drag;

    DragFixture()
    {
        ScreenshotStore& store = library.makeStore();
        for (int i = 0; i < 4; ++i)
            store.ingestScreenshot(library.makeImage(QStringLiteral("Shot %1.png").arg(i)), std::nullopt);
        items = store.items();
        drag = std::make_unique<IslandItemDrag>(
            store, [this](bool dragging) { stateReports.append(dragging); },
            [this](const QList<ScreenshotItem>& dragged, std::function<void()> onEnded) {
                sessions.append(dragged);
                sessionEnds.append(onEnded);
                return startResults.isEmpty() ? true : startResults.takeFirst();
            },
            [this] { return leftButtonDown; });
    }

    void select(const QList<int>& indices)
    {
        bool first = true;
        for (int index : indices) {
            // The first index replaces the selection and each later one is added with Control, so
            // each case starts from its own selection.
            library.store->select(items[index], first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }

    QStringList names(const QList<ScreenshotItem>& dragged) const
    {
        QStringList result;
        for (const ScreenshotItem& item : dragged)
            result.append(QFileInfo(item.fileURL).completeBaseName());
        return result;
    }
};

} // namespace

TEST(IslandItemDrag, DragsTheItemAloneOrTheSelectionItLeads)
{
    DragFixture fixture;
    // Newest first: items are Shot 3, 2, 1, 0.
    const struct
    {
        const char* name;
        QList<int> selection;
        int dragged;
        QStringList expected;
    } cases[] = {
        {"three selected, drag on the second", {0, 1, 2}, 1, {"Shot 2", "Shot 3", "Shot 1"}},
        {"three selected, drag on an unselected fourth", {0, 1, 2}, 3, {"Shot 0"}},
        {"one selected and dragged", {2}, 2, {"Shot 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.select(c.selection);
        // Cleared so that the size check below counts only this case's session.
        fixture.sessions.clear();
        EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[c.dragged]));
        ASSERT_EQ(fixture.sessions.size(), 1);
        EXPECT_EQ(fixture.names(fixture.sessions.first()), c.expected);
        // Ending each session here keeps one case's drag from carrying into the next.
        fixture.sessionEnds.last()();
    }
}

TEST(IslandItemDrag, ASessionThatEndsClearsTheStateOnceAndCancelsTheReset)
{
    DragFixture fixture;
    EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[0]));
    EXPECT_TRUE(fixture.drag->isExportDragging());
    EXPECT_TRUE(fixture.drag->hasPendingReset());
    EXPECT_EQ(fixture.stateReports, QList<bool>{true});

    fixture.sessionEnds.first()();
    EXPECT_FALSE(fixture.drag->isExportDragging());
    EXPECT_FALSE(fixture.drag->activeDragToken().has_value());
    EXPECT_FALSE(fixture.drag->hasPendingReset());
    // A second end report of the same session changes nothing.
    fixture.sessionEnds.first()();
    EXPECT_EQ(fixture.stateReports, (QList<bool>{true, false}));
}

TEST(IslandItemDrag, ASessionWhoseEndNeverComesIsClearedAfterItsTime)
{
    DragFixture fixture;
    QElapsedTimer started;
    started.start();
    EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.drag->isExportDragging(); }, 5000));
    // The 20 millisecond allowance takes in timer slack, so the check only shows the reset did not
    // fire early.
    EXPECT_GE(started.elapsed(), IslandItemDrag::resetMilliseconds - 20);
    EXPECT_EQ(fixture.stateReports, (QList<bool>{true, false}));
    // The session's own late end then changes nothing.
    fixture.sessionEnds.first()();
    EXPECT_EQ(fixture.stateReports.size(), 2);
}

TEST(IslandItemDrag, AStartRefusedWithTheButtonUpEndsAtOnce)
{
    DragFixture fixture;
    fixture.startResults = {false};
    EXPECT_FALSE(fixture.drag->beginItemDrag(fixture.items[0]));
    // A refused start with the button up still reports true and then false, and returns false.
    EXPECT_EQ(fixture.stateReports, (QList<bool>{true, false}));
    EXPECT_FALSE(fixture.drag->isExportDragging());
    EXPECT_FALSE(fixture.drag->hasPendingReset());
}

TEST(IslandItemDrag, AStartRefusedWhileTheButtonIsHeldIsTriedOnceMore)
{
    {
        DragFixture fixture;
        fixture.startResults = {false, true};
        fixture.leftButtonDown = true;
        EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[0]));
        // The second attempt comes later from the event loop, so the test waits for it instead of
        // checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.sessions.size() == 2; }));
        EXPECT_TRUE(fixture.drag->isExportDragging());
        // Two attempts still count as one drag-out, so true is reported only once.
        EXPECT_EQ(fixture.stateReports, QList<bool>{true});
        fixture.sessionEnds.last()();
        EXPECT_EQ(fixture.stateReports, (QList<bool>{true, false}));
    }
    {
        // The button is let go before the second attempt: the drag-out ends without one.
        DragFixture fixture;
        fixture.startResults = {false};
        fixture.leftButtonDown = true;
        EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[0]));
        fixture.leftButtonDown = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.drag->isExportDragging(); }));
        EXPECT_EQ(fixture.sessions.size(), 1);
        EXPECT_EQ(fixture.stateReports, (QList<bool>{true, false}));
    }
}

TEST(IslandItemDrag, ANewerDragOutOwnsTheStateUntilItEnds)
{
    DragFixture fixture;
    EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[0]));
    const QUuid first = *fixture.drag->activeDragToken();
    EXPECT_TRUE(fixture.drag->beginItemDrag(fixture.items[1]));
    EXPECT_NE(fixture.drag->activeDragToken(), first);

    // The first session's end is late news.
    fixture.sessionEnds[0]();
    EXPECT_TRUE(fixture.drag->isExportDragging());
    EXPECT_TRUE(fixture.drag->hasPendingReset());
    fixture.sessionEnds[1]();
    EXPECT_FALSE(fixture.drag->isExportDragging());
    EXPECT_EQ(fixture.stateReports, (QList<bool>{true, true, false}));
}
