/*
 * Tests the app's own tooltips. First, AppTooltipHost::placement is checked as a pure rule against
 * worked cases. Then the live path is tested: an AppTooltip attached to a widget reacts to enter
 * and leave events, waits out its delay and hands an entry to the AppTooltipHost installed on the
 * container, which shows a TooltipBubbleView. The hover and leave helpers send events straight to
 * the widget, so only the tooltip's own timer sets the timing. Other tests cover empty text,
 * precedence among sources, click-through, a source with no host, the accessible description, and
 * renders of both pointer directions.
 */
#include "UI/Common/AppTooltip.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/TooltipBubbleView.h"

#include "RenderOutput.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The control's rect, the bubble's size and the container's size, all in container points,
// followed by the expected centre, pointer direction and pointer offset.
struct PlacementCase
{
    const char* name;
    QRectF anchor;
    QSizeF bubble;
    QSizeF container;
    TooltipPlacement expected;
};

// Sends an enter at local point (2, 2) with its matching screen point, so the tooltip reacts
// without a real pointer.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &enter);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(TooltipPlacement, FollowsTheMarginGapAndPointerRules)
{
    // Above: centre y 178 is the top 200, minus the 7 gap, minus half the height, 15. Below: 40 is
    // under 31 + 30, where 31 is the 24 margin plus the gap, so y 82 is the bottom 60 + 7 + 15.
    // Left edge: the bubble's left is held at 24, giving centre 74. The control's centre 5 would
    // put the pointer at -69, which is held to -(50 - 16) = -34. The right edge mirrors this.
    const PlacementCase cases[] = {
        // Room above: the bubble sits 7 points above the control, pointer down, centred on it.
        {"above",
         QRectF(180, 200, 40, 20),
         QSizeF(100, 30),
         QSizeF(400, 300),
         {QPointF(200, 178), TooltipPointerDirection::down, 0}},
        // Top edge less than 31 + bubble height below the top: below, pointer up.
        {"below",
         QRectF(180, 40, 40, 20),
         QSizeF(100, 30),
         QSizeF(400, 300),
         {QPointF(200, 82), TooltipPointerDirection::up, 0}},
        // Near the left edge: held 24 points inside, pointer shifted by at most half width - 16.
        {"left edge",
         QRectF(0, 200, 10, 20),
         QSizeF(100, 30),
         QSizeF(400, 300),
         {QPointF(74, 178), TooltipPointerDirection::down, -34}},
        {"right edge",
         QRectF(390, 200, 10, 20),
         QSizeF(100, 30),
         QSizeF(400, 300),
         {QPointF(326, 178), TooltipPointerDirection::down, 34}},
        // Narrower than the bubble plus 48: the left edge at 24 whatever the control's place.
        {"narrow",
         QRectF(100, 200, 10, 20),
         QSizeF(100, 30),
         QSizeF(120, 300),
         {QPointF(74, 178), TooltipPointerDirection::down, 31}},
        // Neither fits: above wins, clamped into the container; the upper bound decides.
        {"too short",
         QRectF(100, 20, 10, 20),
         QSizeF(100, 30),
         QSizeF(400, 60),
         {QPointF(105, 21), TooltipPointerDirection::down, 0}},
        // A tiny bubble has no room to shift its pointer.
        {"tiny",
         QRectF(0, 200, 10, 20),
         QSizeF(20, 10),
         QSizeF(400, 300),
         {QPointF(34, 188), TooltipPointerDirection::down, 0}},
    };
    // Narrow: 120 is under 100 + 48, so the centre is 74 and the pointer offset, 105 - 74 = 31,
    // stays within 34. Too short: 60 - 24 - 15 = 21 keeps the bubble 24 off the bottom, and the
    // lower bound 39 exceeds it, so 21 is used. Tiny: half the width less 16 is negative, so the
    // pointer offset stays 0.
    for (const PlacementCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const TooltipPlacement placement =
            AppTooltipHost::placement(testCase.anchor, testCase.bubble, testCase.container);
        EXPECT_DOUBLE_EQ(placement.center.x(), testCase.expected.center.x());
        EXPECT_DOUBLE_EQ(placement.center.y(), testCase.expected.center.y());
        EXPECT_EQ(placement.pointer, testCase.expected.pointer);
        EXPECT_DOUBLE_EQ(placement.pointerOffsetX, testCase.expected.pointerOffsetX);
    }
}

TEST(Tooltip, ShowsOnlyAfterTheDelayAndEveryHoverStartsAgain)
{
    QWidget container;
    container.resize(300, 200);
    auto* button = new QPushButton(QStringLiteral("Go"), &container);
    button->setGeometry(120, 120, 60, 24);
    AppTooltipHost* host = AppTooltipHost::install(&container);
    // The 0.1 delay fits the waits below. The 40 and 70 waits together would pass it if the second
    // hover had not restarted the timer, but 70 alone does not.
    AppTooltip* tooltip = AppTooltip::attach(button, QStringLiteral("Settings"), 0.1);
    container.show();

    hover(button);
    EXPECT_TRUE(tooltip->isShowPending());
    leave(button);
    EXPECT_FALSE(tooltip->isShowPending());
    // A hover cancelled before it showed keeps this id, and the shown entry carries it. Only
    // dismissing a shown entry gives a new id.
    const QUuid afterFirstHover = tooltip->localID();

    hover(button);
    QTest::qWait(40);
    hover(button); // entering again restarts the full delay
    QTest::qWait(70);
    EXPECT_FALSE(host->activeEntry().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->activeEntry().has_value(); }, 1000));
    EXPECT_EQ(host->activeEntry()->text, QStringLiteral("Settings"));
    EXPECT_EQ(host->activeEntry()->id, afterFirstHover);
    // The entry's rect is the button's geometry in container coordinates.
    EXPECT_EQ(host->activeEntry()->rect, QRectF(120, 120, 60, 24));
    ASSERT_NE(host->bubble(), nullptr);
    EXPECT_TRUE(host->bubble()->isVisible());
    EXPECT_EQ(host->bubbleSize(), TooltipBubbleView::bubbleSize(QStringLiteral("Settings")));

    leave(button);
    EXPECT_FALSE(host->activeEntry().has_value());
    EXPECT_NE(tooltip->localID(), afterFirstHover);
}

TEST(Tooltip, EmptyTextShowsNothingAndTheLastSourceInTreeOrderWins)
{
    QWidget container;
    container.resize(300, 200);
    auto* first = new QPushButton(QStringLiteral("A"), &container);
    auto* second = new QPushButton(QStringLiteral("B"), &container);
    auto* silent = new QPushButton(QStringLiteral("C"), &container);
    first->setGeometry(20, 120, 40, 24);
    second->setGeometry(100, 120, 40, 24);
    silent->setGeometry(200, 120, 40, 24);
    AppTooltipHost* host = AppTooltipHost::install(&container);
    AppTooltip::attach(first, QStringLiteral("First"), 0);
    AppTooltip::attach(second, QStringLiteral("Second"), 0);
    AppTooltip* empty = AppTooltip::attach(silent, QString(), 0);
    container.show();

    hover(silent);
    // With empty text the source still reaches its shown state, but it sends no entry to the host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty->isVisible(); }, 1000));
    EXPECT_FALSE(host->activeEntry().has_value());

    // second was created after first, so it comes later in tree order. It wins although first was
    // hovered last, and once it leaves, first takes over.
    hover(second);
    hover(first);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return host->activeEntry().has_value() && AppTooltip::of(first)->isVisible(); }, 1000));
    EXPECT_EQ(host->activeEntry()->text, QStringLiteral("Second"));
    leave(second);
    EXPECT_EQ(host->activeEntry()->text, QStringLiteral("First"));
}

TEST(Tooltip, BubbleNeverTakesClicksAndASourceWithoutHostShowsNothing)
{
    QWidget container;
    container.resize(300, 200);
    auto* target = new QPushButton(QStringLiteral("Below"), &container);
    target->setGeometry(0, 0, 300, 200);
    auto* source = new QPushButton(QStringLiteral("Source"), &container);
    source->setGeometry(120, 140, 60, 24);
    AppTooltipHost* host = AppTooltipHost::install(&container);
    AppTooltip::attach(source, QStringLiteral("Over the button"), 0);
    container.show();
    hover(source);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->bubble() != nullptr; }, 1000));
    const QPoint inBubble = host->bubble()->geometry().center();
    // childAt skips widgets that let mouse events through, so finding the button under the
    // bubble's centre shows that the bubble takes no clicks.
    EXPECT_EQ(container.childAt(inBubble), target);

    // No host is installed on lonely. The tooltip still reaches its shown state, but nothing draws
    // it.
    QWidget lonely;
    auto* orphan = new QPushButton(QStringLiteral("Alone"), &lonely);
    AppTooltip* tooltip = AppTooltip::attach(orphan, QStringLiteral("Nobody draws me"), 0);
    lonely.show();
    hover(orphan);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltip->isVisible(); }, 1000));
    EXPECT_EQ(AppTooltipHost::hostFor(orphan), nullptr);
}

// As a widget's own tooltip is, the text is the widget's description to assistive technologies;
// a description the widget was given of its own stays.
TEST(Tooltip, DescribesItsSourceToAssistiveTechnologies)
{
    QWidget host;
    auto* button = new QPushButton(QStringLiteral("Go"), &host);
    AppTooltip::attach(button, QStringLiteral("Go somewhere"));
    const auto description = [&] {
        return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(), QStringLiteral("Go somewhere"));
    AppTooltip::of(button)->setText(QStringLiteral("Go elsewhere"));
    // Changing the text updates the description at once. Attaching again with empty text clears
    // it.
    EXPECT_EQ(description(), QStringLiteral("Go elsewhere"));
    AppTooltip::attach(button, QString());
    EXPECT_EQ(description(), QString());

    auto* described = new QPushButton(QStringLiteral("Stay"), &host);
    described->setAccessibleDescription(QStringLiteral("Its own words"));
    AppTooltip::attach(described, QStringLiteral("A tooltip"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(described)->text(QAccessible::Description),
              QStringLiteral("Its own words"));
}

TEST(Tooltip, RendersBothPointerDirections)
{
    for (const auto direction : {TooltipPointerDirection::down, TooltipPointerDirection::up}) {
        QWidget backdrop;
        backdrop.resize(220, 90);
        backdrop.setStyleSheet(QStringLiteral("background: #e8ebf0;"));
        TooltipBubbleView bubble(&backdrop);
        bubble.configure(QStringLiteral("Settings"), direction, 12);
        bubble.moveBubbleCenter(QPointF(110, 45));
        const QString name = direction == TooltipPointerDirection::down ? QStringLiteral("tooltip-pointer-down")
                                                                        : QStringLiteral("tooltip-pointer-up");
        EXPECT_TRUE(RenderOutput::save(RenderOutput::grab(&backdrop), name));
    }
}
