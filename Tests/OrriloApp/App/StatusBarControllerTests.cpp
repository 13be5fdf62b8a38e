/*
 * Tests for the status-bar controller, each built through StatusBarFixture, which starts it and
 * records the names of the requests it emits and its visibility reports. The helpers below drive
 * the item window with synthetic clicks, enter, leave and drag events. The tests cover hover-open
 * arming, how the action and settings popovers toggle and swap, the item tooltip being suppressed
 * while a popover is open, and each action closing both popovers before its single signal. The
 * last test renders the item, the tray icon and both popovers in light and dark and saves the
 * images after checking that none is clipped.
 */
#include "OrriloPlatform/Windows/Popover.h"
#include "OrriloPlatform/Windows/StatusItem.h"
#include "OrriloPlatform/Windows/TrayIconImage.h"
#include "UI/Common/BrandCaptureIconFactory.h"
#include "UI/StatusBar/ActionCard.h"
#include "UI/StatusBar/ProminentButton.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"
#include "UI/StatusBar/SymbolCircleButton.h"

#include "ClippedWidgets.h"
#include "RenderOutput.h"
#include "StatusBarFixture.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Clicks the centre of the widget's own rect, so the press lands inside it whatever its size; no
// modifiers are held.
void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// Reaches the widget that receives every synthetic hover, click and drag event in these tests.
QWidget* itemWindow(StatusBarController& controller) { return controller.statusItem()->itemWindow(); }

void enter(QWidget* widget)
{
    // Local, scene and global positions all name the point (3, 3) inside the widget; the global
    // one is mapped so the event carries screen coordinates that agree with the widget's position.
    QEnterEvent event(QPointF(3, 3), QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)));
    // sendEvent delivers synchronously, so the armed state can be checked on the very next line.
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    // A plain Leave event needs no position.
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(StatusBarController, BadgeRuleComparesTheTrimmedIdentifierExactly)
{
    const QString release = QStringLiteral("app.orrilo.Orrilo");
    // No identifier, whitespace only, the exact release identifier and that identifier padded with
    // whitespace all mean no badge, because the identifier is trimmed first. A difference in case
    // or an added suffix counts as a different identifier and shows the badge.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, false},
        {QStringLiteral("  \n"), false},
        {release, false},
        {QStringLiteral(" app.orrilo.Orrilo\n"), false},
        {QStringLiteral("app.orrilo.orrilo"), true},
        {QStringLiteral("app.orrilo.Orrilo.dev"), true},
    };
    for (const auto& [identifier, badge] : cases) {
        SCOPED_TRACE(identifier.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(StatusBarController::shouldShowLocalBadge(identifier, release), badge);
    }
}

TEST(StatusBarController, ShowsTheItemAtItsLengthAndReportsVisibilityOnEveryConfiguration)
{
    StatusBarFixture fixture;
    auto release = fixture.make(QStringLiteral("app.orrilo.Orrilo"));
    // The release and development items differ in length, 17 against 22, and the development
    // item's window takes that width.
    EXPECT_EQ(release->statusItem()->length(), 17);
    EXPECT_EQ(release->statusItem()->toolTip(), QStringLiteral("Orrilo"));
    auto development = fixture.make(QStringLiteral("app.orrilo.dev"));
    EXPECT_EQ(development->statusItem()->length(), 22);
    EXPECT_EQ(itemWindow(*development)->width(), 22);
    // Each make starts a controller that reports once, so two controllers give two true reports.
    ASSERT_EQ(fixture.visibilityReports, (QList<bool>{true, true}));

    // Hidden by someone else: the next refresh shows it again and reports, changed or not.
    itemWindow(*development)->hide();
    // Both controllers are still alive, so two further reports are awaited. Each refresh reports
    // even when nothing changed, and the 8000 ms bound leaves time for a refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.visibilityReports.size() >= 4; }, 8000));
    EXPECT_TRUE(itemWindow(*development)->isVisible());
    EXPECT_TRUE(fixture.visibilityReports.last());
}

TEST(StatusBarController, HoverOpensAfterItsDelayUnlessThePointerLeavesOrClicks)
{
    StatusBarFixture fixture;
    auto controller = fixture.make();
    QWidget* item = itemWindow(*controller);

    // Entering only arms the delayed open; the popover is not shown yet.
    enter(item);
    EXPECT_TRUE(controller->isHoverOpenArmed());
    leave(item);
    EXPECT_FALSE(controller->isHoverOpenArmed());

    // A click while armed cancels the hover and toggles at once.
    enter(item);
    // togglePopover is the click path, called directly so it lands while the hover is still armed.
    controller->togglePopover();
    EXPECT_FALSE(controller->isHoverOpenArmed());
    EXPECT_TRUE(controller->actionPopover()->isShown());
    controller->togglePopover();
    EXPECT_FALSE(controller->actionPopover()->isShown());

    enter(item);
    // Without a click, the armed hover opens the action popover once its delay has passed, within
    // the 2 s bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->actionPopover()->isShown(); }, 2000));
    // While a popover is shown, hovering neither opens nor re-arms.
    leave(item);
    enter(item);
    EXPECT_FALSE(controller->isHoverOpenArmed());
}

TEST(StatusBarController, ClickTogglesAndTheSettingsButtonSwapsThePopovers)
{
    StatusBarFixture fixture;
    auto controller = fixture.make();
    tap(itemWindow(*controller));
    ASSERT_TRUE(controller->actionPopover()->isShown());
    // The popover hangs below the item.
    EXPECT_GE(controller->actionPopover()->window()->y(), itemWindow(*controller)->geometry().bottom());

    tap(controller->actionView()->settingsButton());
    EXPECT_FALSE(controller->actionPopover()->isShown());
    EXPECT_TRUE(controller->settingsPopover()->isShown());
    // Swapping to the settings popover emits none of the recorded request signals.
    EXPECT_TRUE(fixture.calls.isEmpty());

    // A click while the settings popover is shown closes it only; the next one opens the actions.
    controller->togglePopover();
    EXPECT_FALSE(controller->settingsPopover()->isShown());
    EXPECT_FALSE(controller->actionPopover()->isShown());
    controller->togglePopover();
    EXPECT_TRUE(controller->actionPopover()->isShown());
}

TEST(StatusBarController, AnOpenPopoverHidesTheItemsTooltip)
{
    StatusBarFixture fixture;
    auto controller = fixture.make();
    QWidget* item = itemWindow(*controller);
    ASSERT_EQ(controller->statusItem()->toolTip(), "Orrilo");
    // Puts the item's tooltip on screen directly, so the test can see an opening popover take it
    // down.
    QToolTip::showText(item->mapToGlobal(QPoint(4, 30)), controller->statusItem()->toolTip(), item);
    ASSERT_TRUE(QToolTip::isVisible());

    tap(item);
    ASSERT_TRUE(controller->actionPopover()->isShown());
    EXPECT_FALSE(QToolTip::isVisible());
    // The item's tooltip text is also cleared, not only the visible tip, and it stays empty while
    // the settings popover replaces the action popover.
    EXPECT_EQ(item->toolTip(), QString());
    tap(controller->actionView()->settingsButton());
    ASSERT_TRUE(controller->settingsPopover()->isShown());
    EXPECT_EQ(item->toolTip(), QString());

    controller->togglePopover();
    ASSERT_FALSE(controller->settingsPopover()->isShown());
    // The text comes back only once no popover is shown.
    EXPECT_EQ(item->toolTip(), "Orrilo");
}

TEST(StatusBarController, EachActionClosesBothPopoversThenCallsOnce)
{
    StatusBarFixture fixture;
    auto controller = fixture.make();
    StatusMenuPopoverView* view = controller->actionView();
    // Each pair is a control in the action view and the name the fixture records for the signal
    // that control emits.
    const std::pair<QWidget*, QString> actions[] = {
        {view->captureCard(), QStringLiteral("screenshot")},
        {view->editorCard(), QStringLiteral("editor")},
        {view->islandButton(), QStringLiteral("island")},
    };
    for (const auto& [control, name] : actions) {
        SCOPED_TRACE(name.toStdString());
        // Cleared every round so the check sees only this tap's signal; the previous tap closed
        // the popover, so the toggle reopens it.
        fixture.calls.clear();
        controller->togglePopover();
        ASSERT_TRUE(controller->actionPopover()->isShown());
        tap(control);
        EXPECT_EQ(fixture.calls, QStringList{name});
        EXPECT_FALSE(controller->actionPopover()->isShown());
        EXPECT_FALSE(controller->settingsPopover()->isShown());
    }
    // Only the editor card emits editorRequested, and it passes no file, so exactly one empty
    // optional is recorded.
    EXPECT_EQ(fixture.editorRequests, (QList<std::optional<QString>>{std::nullopt}));
}

TEST(StatusBarController, ADragOverTheItemOpensTheActionsAtOnce)
{
    StatusBarFixture fixture;
    auto controller = fixture.make();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"))});
    // A drag carrying a local file URL enters at (4, 4) inside the item.
    QDragEnterEvent drag(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(itemWindow(*controller), &drag);
    // The popover opens without the hover delay, and no hover open is left armed behind it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->actionPopover()->isShown(); }, 1000));
    EXPECT_FALSE(controller->isHoverOpenArmed());
}

TEST(StatusBarController, RendersTheItemAndBothPopoversLightAndDark)
{
    for (const bool dark : {false, true}) {
        RenderOutput::DarkAppearance appearance(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        StatusBarFixture fixture;
        // fixture.dark feeds the appearance callback that make passes to the controller, so the
        // controller and the render output agree on the appearance.
        fixture.dark = dark;
        auto controller = fixture.make();
        // Lets pending layout and paint run before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(RenderOutput::save(RenderOutput::onBackdrop(RenderOutput::grab(itemWindow(*controller)), dark, 12),
                                       QStringLiteral("status-item") + suffix));
        // The icon as a tray receives it, on a panel of the appearance.
        const auto mark = BrandCaptureIconFactory::menuBarStatusImage(13, false, 4);
        const QImage tray = TrayIconImage::render(mark.image, mark.isTemplate, 48);
        QImage panel(QSize(96, 96), QImage::Format_ARGB32_Premultiplied);
        panel.fill(dark ? QColor(36, 36, 38) : QColor(232, 232, 236));
        // The 48 px tray image is drawn centred on the 96 px panel: (96 − 48) / 2 = 24 on each
        // side.
        QPainter(&panel).drawImage(QRectF(24, 24, 48, 48), tray);
        EXPECT_TRUE(RenderOutput::save(panel, QStringLiteral("status-item-tray") + suffix));

        controller->togglePopover();
        QApplication::processEvents();
        EXPECT_EQ(clippedWidgets(controller->actionPopover()->window()), QStringList());
        EXPECT_TRUE(RenderOutput::save(
            RenderOutput::onBackdrop(RenderOutput::grab(controller->actionPopover()->window()), dark),
            QStringLiteral("action-popover") + suffix));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"))});
        QDragEnterEvent drag(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        // The drag is sent to the editor card itself, which puts the view in its drop-targeted
        // state for a separate image.
        QApplication::sendEvent(controller->actionView()->editorCard(), &drag);
        EXPECT_TRUE(controller->actionView()->isEditorDropTargeted());
        EXPECT_TRUE(RenderOutput::save(
            RenderOutput::onBackdrop(RenderOutput::grab(controller->actionPopover()->window()), dark),
            QStringLiteral("action-popover-drop-target") + suffix));

        // The settings button swaps in the settings popover, which is grabbed next.
        tap(controller->actionView()->settingsButton());
        QApplication::processEvents();
        EXPECT_EQ(clippedWidgets(controller->settingsPopover()->window()), QStringList());
        EXPECT_TRUE(RenderOutput::save(
            RenderOutput::onBackdrop(RenderOutput::grab(controller->settingsPopover()->window()), dark),
            QStringLiteral("settings-popover") + suffix));
        // The rest of the page, scrolled to its end.
        QScrollBar* scroll = controller->settingsView()->scrollArea()->verticalScrollBar();
        // Setting the maximum scrolls to the end of the page; processEvents repaints it before the
        // grab.
        scroll->setValue(scroll->maximum());
        QApplication::processEvents();
        EXPECT_TRUE(RenderOutput::save(
            RenderOutput::onBackdrop(RenderOutput::grab(controller->settingsPopover()->window()), dark),
            QStringLiteral("settings-popover-end") + suffix));
        // Closes the settings popover, so nothing is left shown when the controller and then the
        // fixture are destroyed at the end of the iteration.
        controller->settingsPopover()->performClose();
    }
}
