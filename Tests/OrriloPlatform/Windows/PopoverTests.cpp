#include "OrriloPlatform/Windows/Popover.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// A popover hangs from its anchor's window: when that window is hidden or destroyed (the item
// moved to another tray), the popover closes, transient or not, without waiting for a change of
// focus, which never comes where the window manager refused the popover the focus (xfwm4 on
// hover); reopened from a new anchor, it follows that one.
TEST(Popover, ClosesWhenItsAnchorWindowGoes)
{
    struct Case
    {
        const char* name;
        bool transient;
        std::function<void(std::unique_ptr<QWidget>&)> removeAnchor;
    };
    const Case cases[] = {
        {"hidden", true, [](std::unique_ptr<QWidget>& anchor) { anchor->hide(); }},
        {"destroyed", true, [](std::unique_ptr<QWidget>& anchor) { anchor.reset(); }},
        {"hidden, not transient", false, [](std::unique_ptr<QWidget>& anchor) { anchor->hide(); }},
        {"destroyed, not transient", false, [](std::unique_ptr<QWidget>& anchor) { anchor.reset(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Popover popover;
        popover.setTransient(row.transient);
        popover.setTakesFocus(false);
        popover.setContentSize(QSize(200, 100));
        auto anchor = std::make_unique<QWidget>();
        anchor->show();
        int closes = 0;
        QObject::connect(&popover, &Popover::didClose, [&] { ++closes; });
        popover.show(QRect(100, 0, 20, 20), Popover::Edge::minY, anchor.get());
        ASSERT_TRUE(popover.isShown());
        row.removeAnchor(anchor);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popover.isShown(); }, 3000));
        EXPECT_EQ(closes, 1);

        // Opened again from another anchor, the old one's going no longer concerns it.
        auto next = std::make_unique<QWidget>();
        next->show();
        if (anchor)
            anchor->show();
        popover.show(QRect(100, 0, 20, 20), Popover::Edge::minY, next.get());
        if (anchor)
            anchor->hide();
        anchor.reset();
        // Whatever the old anchor's going set off has run by the time a later posted event runs.
        bool settled = false;
        QMetaObject::invokeMethod(
            qApp, [&] { settled = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 3000));
        EXPECT_TRUE(popover.isShown());
        next->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popover.isShown(); }, 3000));
        EXPECT_EQ(closes, 2);
    }
}

TEST(Popover, TheWindowHoldsItsWholeContent)
{
    // A content of fixed width whose layout alone would ask for less, as a form with a stretching
    // field does.
    struct Case
    {
        const char* name;
        std::function<void(Popover&)> size;
    };
    const Case cases[] = {
        {"fitted to the content", [](Popover& popover) { popover.fitContent(); }},
        {"asked for less than the content's minimum", [](Popover& popover) { popover.setContentSize(QSize(150, 40)); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Popover popover;
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->addWidget(new QLineEdit);
        row->addWidget(new QPushButton(QStringLiteral("Save")));
        content->setFixedWidth(240);
        ASSERT_LT(content->sizeHint().width(), 240);
        popover.setContentWidget(content);
        testCase.size(popover);
        popover.show(QRect(300, 0, 20, 20), Popover::Edge::minY);
        ASSERT_TRUE(popover.isShown());
        EXPECT_EQ(popover.window()->width(), 240);
        EXPECT_EQ(content->width(), 240);
        EXPECT_TRUE(popover.window()->rect().contains(content->geometry()));
        EXPECT_GE(content->height(), content->minimumSizeHint().height());
    }
}

TEST(Popover, ACompanionWindowIsPartOfThePopoverWhileItIsRegistered)
{
    Popover popover;
    popover.setTransient(true);
    popover.setContentSize(QSize(200, 120));
    popover.setContentWidget(new QWidget);
    QWidget anchor, companion, elsewhere;
    anchor.show();
    elsewhere.show();
    popover.show(QRect(100, 0, 20, 20), Popover::Edge::minY, &anchor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover.window()));

    // The companion (a panel opened from the popover) takes the focus and clicks.
    popover.addCompanionWindow(&companion);
    companion.show();
    companion.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&companion));
    QTest::mouseClick(&companion, Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_TRUE(popover.isShown());

    // Once it is no longer the popover's, a click on it is outside.
    popover.removeCompanionWindow(&companion);
    QTest::mouseClick(&companion, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popover.isShown(); }, 1000));
}
