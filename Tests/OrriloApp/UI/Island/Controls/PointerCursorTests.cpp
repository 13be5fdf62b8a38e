/*
 * Checks that island controls push the pointing-hand cursor onto the application's override-cursor
 * stack while they are hovered and enabled. Each must pop it exactly once when the pointer leaves,
 * the control turns disabled, the window hides or the control is deleted. CursorStackGuard first
 * puts a cross cursor at the bottom of the stack, so a test can read the top to tell a pushed hand
 * from its own cursor. The guard's destructor checks that nothing was left pushed. RowWindow hosts
 * a bare ToolbarRow that the tests drive with PointerDriver.
 */
#include "PointerDriver.h"
#include "UI/Island/Controls/PointerCursorModifier.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The cursor stack under test sits on a cursor of the test's own: whatever a control pushes must
// be popped again, and nothing below it may be popped.
class CursorStackGuard
{
public:
    // The cross is the test's own cursor, so a control popping more than it pushed would be seen.
    CursorStackGuard() { QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor)); }
    ~CursorStackGuard()
    {
        // Pops the guard's own cross. If every control popped what it pushed, the stack is now
        // empty; otherwise the expectation fails and the loop drains the rest, so later tests
        // start from an empty stack.
        QGuiApplication::restoreOverrideCursor();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a control left a cursor pushed";
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    static std::optional<Qt::CursorShape> top()
    {
        // Gives the top cursor's shape, or nullopt when the stack is empty.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
    }
};

ScreenshotItem anItem()
{
    // Each call gives a new id; the file path is the same for all.
    ScreenshotItem item;
    item.id = QUuid::createUuid();
    item.fileURL = QStringLiteral("/tmp/shot.png");
    return item;
}

struct RowWindow
{
    // Declared first so it is built before the pointer and the row, which both take its address.
    // As the row's Qt parent, the window deletes it when destroyed.
    QWidget window;
    PointerDriver pointer{&window};
    ToolbarRow* row = new ToolbarRow({}, &window);

    RowWindow()
    {
        row->setGeometry(0, 0, 212, 30);
        window.resize(212, 80);
        window.show();
        // EXPECT rather than ASSERT, because googletest's ASSERT macros need a function returning
        // void and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // (100, 70) lies below the 30-point-high row inside the 80-point window, over no control.
    QPoint away() const { return QPoint(100, 70); }
};

} // namespace

TEST(PointerCursor, AHoverOverAnEnabledControlPushesTheHandOnceAndLeavingPopsIt)
{
    CursorStackGuard stack;
    RowWindow host;
    // With an item selected, copy is expected to be enabled and to push the hand.
    host.row->setSelectedItem(anItem());
    IslandToolbarIconButton* copy = host.row->iconButton(ToolbarControlID::copy);
    host.pointer.moveToCentreOf(copy);
    EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
    // A one-point move within the same control must not push a second hand, so leaving gives back
    // the cross with a single pop.
    host.pointer.moveTo(host.pointer.centreOf(copy) + QPoint(1, 1));
    host.pointer.moveTo(host.away());
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);

    // From one control straight to the next: one hand at a time.
    host.pointer.moveToCentreOf(copy);
    host.pointer.moveToCentreOf(host.row->iconButton(ToolbarControlID::annotate));
    host.pointer.moveToCentreOf(host.row->closeButton());
    EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
    host.pointer.moveTo(host.away());
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
}

TEST(PointerCursor, ADisabledControlNeitherPushesNorPops)
{
    CursorStackGuard stack;
    RowWindow host;
    // No item is selected here, so share is expected to stay disabled.
    IslandToolbarIconButton* share = host.row->iconButton(ToolbarControlID::share);
    host.pointer.moveToCentreOf(share);
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
    EXPECT_FALSE(share->pointerCursor()->isCursorPushed());
    host.pointer.moveTo(host.away());
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
}

TEST(PointerCursor, AControlTurningDisabledOrGoingAwayWhileHoveredGivesTheCursorBack)
{
    CursorStackGuard stack;
    {
        RowWindow host;
        host.row->setSelectedItem(anItem());
        host.pointer.moveToCentreOf(host.row->iconButton(ToolbarControlID::trash));
        EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
        // Clearing the selection while trash is hovered must pop the hand even though the pointer
        // has not moved.
        host.row->setSelectedItem(std::nullopt);
        EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
        host.pointer.moveTo(host.away());
        EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
    }
    {
        // The window hides under the pointer, as the island does after its time.
        RowWindow host;
        host.row->setSelectedItem(anItem());
        host.pointer.moveToCentreOf(host.row->closeButton());
        EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
        // Hiding the window with close hovered must pop the hand and clear the control's pushed
        // flag.
        host.window.hide();
        EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
        EXPECT_FALSE(host.row->closeButton()->pointerCursor()->isCursorPushed());
    }
    {
        RowWindow host;
        host.row->setSelectedItem(anItem());
        host.pointer.moveToCentreOf(host.row->iconButton(ToolbarControlID::copy));
        EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
        // Deleting the row under the pointer must give the cursor back; the window itself stays.
        delete host.row;
        EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
    }
}

TEST(PointerCursor, ThumbnailsShowTheHandWhileTheirCellIsUnderThePointer)
{
    CursorStackGuard stack;
    QWidget window;
    window.resize(300, 80);
    PointerDriver pointer(&window);
    // A strip with an empty configuration is enough for hit-testing, with four items that have
    // distinct ids.
    auto* strip = new ThumbnailStrip({}, &window);
    strip->setGeometry(0, 0, 300, 26);
    QList<ScreenshotItem> items;
    for (int i = 0; i < 4; ++i)
        items.append(anItem());
    strip->setItems(items);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    pointer.moveTo(strip, strip->cellRect(0).center());
    EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
    // Between two cells the pointer is over no thumbnail.
    pointer.moveTo(strip, QPointF(strip->cellRect(0).right() + 3, strip->cellRect(0).center().y()));
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
    pointer.moveTo(strip, strip->cellRect(1).center());
    EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
    // The hovered item leaves the library.
    items.removeAt(1);
    // Setting the items again, without the one under the pointer, must pop the hand with no
    // pointer move.
    strip->setItems(items);
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
    // Moving onto another cell pushes the hand again.
    pointer.moveTo(strip, strip->cellRect(2).center());
    EXPECT_EQ(CursorStackGuard::top(), Qt::PointingHandCursor);
    // Hiding the window must pop the hand.
    window.hide();
    EXPECT_EQ(CursorStackGuard::top(), Qt::CrossCursor);
}
