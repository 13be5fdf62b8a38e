/*
 * Tests Popover in two ways. The static frameFor places a 310×277 frame under an anchor on a
 * 1280×800 screen, flipping and clamping it, and reports the edge and arrow offset it used. A live
 * transient popover must ignore clicks on its content and its anchor, close on a click in another
 * window, emit didClose once, and close on Escape.
 */
#include "Popover.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Popover, HangsBelowItsAnchorFlippingAndClampingIntoTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case
    {
        const char* name;
        QRect anchor;
        Popover::Edge expectedEdge;
        QPoint expectedOrigin;
        int expectedArrowX;
    };
    // With QRect::center() rounding down, the first anchor's centre is x 610, so the frame starts
    // at 610 - 155 = 455 and the arrow is 155 in. The second would end at 1417, so it is pushed to
    // 1280 - 310 = 970, with the arrow at 1262 - 970 = 292. The third has no room below 800 and
    // goes to 770 - 277 = 493.
    const Case cases[] = {
        {"below, centred", QRect(600, 4, 22, 22), Popover::Edge::minY, QPoint(455, 26), 155},
        {"kept inside the right edge", QRect(1252, 4, 22, 22), Popover::Edge::minY, QPoint(970, 26), 292},
        {"flipped above a tray at the bottom", QRect(1250, 770, 22, 30), Popover::Edge::maxY, QPoint(970, 493), 290},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Popover::Edge edge = Popover::Edge::minY;
        int arrowX = 0;
        const QRect frame =
            Popover::frameFor(testCase.anchor, QSize(310, 277), Popover::Edge::minY, screen, &edge, &arrowX);
        EXPECT_EQ(edge, testCase.expectedEdge);
        EXPECT_EQ(frame.topLeft(), testCase.expectedOrigin);
        EXPECT_EQ(arrowX, testCase.expectedArrowX);
        EXPECT_TRUE(screen.contains(frame));
    }
}

TEST(Popover, ATransientPopoverClosesOnAClickInAnotherWindowButNotOnItsAnchor)
{
    Popover popover;
    popover.setTransient(true);
    popover.setContentSize(QSize(200, 120));
    auto* content = new QWidget;
    popover.setContentWidget(content);
    QWidget anchor, elsewhere;
    anchor.show();
    elsewhere.show();

    int closes = 0;
    QObject::connect(&popover, &Popover::didClose, [&closes] { ++closes; });
    popover.show(QRect(100, 0, 20, 20), Popover::Edge::minY, &anchor);
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(content->size(), QSize(200, 120));

    // The click elsewhere closes the popover only after events are processed, hence the wait.
    // Escape below is checked at once.
    QTest::mouseClick(content, Qt::LeftButton);
    QTest::mouseClick(&anchor, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(popover.isShown());

    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popover.isShown(); }, 1000));
    EXPECT_EQ(closes, 1);

    popover.show(QRect(100, 0, 20, 20), Popover::Edge::minY, &anchor);
    QTest::keyClick(popover.window(), Qt::Key_Escape);
    EXPECT_FALSE(popover.isShown());
}
