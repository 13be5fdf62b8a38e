#include "OrriloPlatform/Windows/Popover.h"
#include "OrriloPlatform/Windows/PopoverWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

// The arrow points at its anchor wherever that lies along the edge, up to the panel's sides (an
// icon at the screen's edge): the corner beside it is squared to make room; the others stay round.
TEST(Popover, TheArrowReachesItsAnchorUpToThePanelsSides)
{
    const QSize size(310, 200);
    const struct
    {
        const char* name;
        int arrowX;
        // Where its tip is drawn.
        qreal tipX;
    } cases[] = {
        {"in the middle", 155, 155},  {"near the left side", 14, 14},    {"near the right side", 296, 296},
        {"at the left side", 0, 9.5}, {"at the right side", 310, 300.5},
    };
    for (const bool onTop : {true, false}) {
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (onTop ? " on top" : " below"));
            PopoverWindow window;
            window.resize(size);
            window.setArrow(row.arrowX, onTop);
            const QPainterPath outline = window.outline();
            // Two points below the tip, the arrow is narrow.
            const qreal y = onTop ? 2.5 : size.height() - 2.5;
            EXPECT_TRUE(outline.contains(QPointF(row.tipX, y)));
            EXPECT_FALSE(outline.contains(QPointF(row.tipX - 4, y)));
            EXPECT_FALSE(outline.contains(QPointF(row.tipX + 4, y)));
            // The corners of the other edge stay round.
            const qreal farEdge = onTop ? size.height() - 1 : 1;
            EXPECT_FALSE(outline.contains(QPointF(1, farEdge)));
            EXPECT_FALSE(outline.contains(QPointF(size.width() - 1, farEdge)));
        }
    }
}

// At 200 % on a 1080p monitor (960x540 points less a panel) the settings' 360x560 points do not
// fit beside the icon: the popover takes the side with more room, no more, and its content scrolls
// beside a scroll bar. Where it fits, it keeps the content's size.
TEST(Popover, IsCutToTheRoomBesideItsAnchorWhereTheContentDoesNotFit)
{
    const struct
    {
        const char* name;
        QRect anchor;
        QRect available;
        QSize content;
        QSize expected;
    } cases[] = {
        {"fits below", QRect(900, 2, 22, 22), QRect(0, 27, 960, 513), QSize(360, 480), QSize(360, 480)},
        {"fits above a bottom tray", QRect(900, 510, 22, 26), QRect(0, 0, 960, 508), QSize(360, 480), QSize(360, 480)},
        {"too tall below a top panel", QRect(900, 2, 22, 22), QRect(0, 27, 960, 513), QSize(360, 560),
         QSize(372, 540 - 27 - 7)},
        {"too tall below an icon in the panel's middle", QRect(900, 10, 22, 22), QRect(0, 27, 960, 513),
         QSize(360, 560), QSize(372, 540 - 32 - 7)},
        {"too tall above a bottom panel", QRect(900, 515, 22, 22), QRect(0, 0, 960, 513), QSize(360, 560),
         QSize(372, 513 - 7)},
        {"wider than the screen", QRect(300, 2, 22, 22), QRect(0, 27, 320, 513), QSize(360, 200), QSize(320, 200)},
    };
    // A content that scrolls itself is made shorter, with no scroll bar of the popover's.
    EXPECT_EQ(Popover::fittedContentSize(QRect(900, 2, 22, 22), QSize(360, 560), 200, QRect(0, 27, 960, 513), 12),
              QSize(360, 540 - 27 - 7));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QSize fitted =
            Popover::fittedContentSize(row.anchor, row.content, row.content.height(), row.available, 12);
        EXPECT_EQ(fitted, row.expected);
        // The window with its arrow then lies inside the area, on the side that holds it, pointing
        // at the anchor.
        Popover::Edge edge = Popover::Edge::minY;
        int arrowX = 0;
        const QRect frame = Popover::frameFor(row.anchor, fitted + QSize(0, Popover::arrowHeight()),
                                              Popover::Edge::minY, row.available, &edge, &arrowX);
        EXPECT_TRUE(row.available.contains(frame));
        EXPECT_FALSE(frame.intersects(row.anchor));
        EXPECT_EQ(frame.x() + arrowX, row.anchor.center().x());
    }
}

// Cut to the screen below its least height, the content keeps its own size inside a scroll area;
// given room again, it fills the popover as before.
TEST(Popover, AContentCutToTheScreenScrolls)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    Popover popover;
    auto* content = new QWidget;
    // It cannot be made shorter.
    content->setMinimumHeight(available.height() + 200);
    popover.setContentWidget(content);
    popover.setContentSize(QSize(300, available.height() + 200));
    const QRect anchor(available.center().x(), available.top(), 20, 20);
    popover.show(anchor, Popover::Edge::minY);
    ASSERT_TRUE(popover.isShown());
    EXPECT_TRUE(available.contains(popover.window()->geometry()));
    EXPECT_EQ(content->height(), available.height() + 200);
    auto* scroller = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->widget(), content);
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisibleTo(popover.window()));
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    popover.performClose();

    content->setMinimumHeight(0);
    popover.setContentSize(QSize(300, 200));
    popover.show(anchor, Popover::Edge::minY);
    EXPECT_EQ(content->parentWidget(), popover.window());
    EXPECT_EQ(content->size(), QSize(300, 200));
    popover.performClose();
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
