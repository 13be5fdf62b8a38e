/*
 * Tests the toolbar row. It checks the computed layout at every island size, and that item
 * controls are enabled only while an item is selected. It checks that tooltips and shortcuts come
 * from controlSpecs, which control the one shared hover pill follows, and that dragging an empty
 * gap reports window moves. RowHost builds a row with callbacks that record action names and drag
 * reports. It sizes the row to the panel side less padding and shows it in a window with room
 * below.
 */
#include "PointerDriver.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Island/IslandShortcut.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarHoverPill.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// An item with a fresh id and a file path; handing one to setSelectedItem is what enables the item
// controls in these tests.
ScreenshotItem anItem()
{
    ScreenshotItem item;
    item.id = QUuid::createUuid();
    item.fileURL = QStringLiteral("/tmp/shot.png");
    return item;
}

// A row in a window of its own, wide as an island of the size and with room below it.
struct RowHost
{
    QWidget window;
    PointerDriver pointer{&window};
    QStringList actions;
    // One entry per drag report: the translation passed and whether the drag ended.
    QList<std::pair<QSizeF, bool>> windowDrags;
    ToolbarRow* row = nullptr;

    explicit RowHost(IslandSize size = IslandSize::extraSmall)
    {
        ToolbarRow::Actions callbacks;
        callbacks.onCopy = [this] { actions << QStringLiteral("copy"); };
        callbacks.onShare = [this] { actions << QStringLiteral("share"); };
        callbacks.onViewInFolder = [this] { actions << QStringLiteral("folder"); };
        callbacks.onEdit = [this] { actions << QStringLiteral("annotate"); };
        callbacks.onTrash = [this] { actions << QStringLiteral("trash"); };
        callbacks.onClose = [this] { actions << QStringLiteral("close"); };
        // The translations in the drag test, (1, 0) then (4, -3) then (9, 6), are measured from
        // the press point each time, not from the previous move.
        callbacks.onWindowDrag = [this](QSizeF translation, bool ended) { windowDrags.append({translation, ended}); };
        row = new ToolbarRow(callbacks, &window);
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        row->setMetrics(metrics);
        // Same width formula as the layout test, so the geometry matches ToolbarRow::layout for
        // this size.
        row->setGeometry(0, 0, int(panelSide(size) - 2 * metrics.horizontalPadding), int(metrics.toolbarHeight));
        // The extra 40 pixels below the row give below() a point outside every control.
        window.resize(row->width(), row->height() + 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget* control(ToolbarControlID id) const
    {
        if (id == ToolbarControlID::close)
            return row->closeButton();
        return row->iconButton(id);
    }
    // Centred horizontally, 5 pixels above the window's bottom, inside the empty band under the
    // row.
    QPoint below() const { return QPoint(window.width() / 2, window.height() - 5); }
};

} // namespace

// For each island size: equal insets at both ends, square controls centred vertically, and one
// icon spacing within a zone. The gap after annotate and the gap before trash are equal and at
// least the zone spacing.
TEST(ToolbarRow, LaysOutThreeZonesWithEqualGapsAtEverySize)
{
    for (IslandSize size :
         {IslandSize::extraSmall, IslandSize::small, IslandSize::medium, IslandSize::large, IslandSize::xLarge}) {
        SCOPED_TRACE(int(size));
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        const double width = panelSide(size) - 2 * metrics.horizontalPadding;
        const ToolbarRow::Layout layout = ToolbarRow::layout(width, metrics);
        // As far in from both ends (6 points, less where the zones and their least gaps need the
        // room); controls centred in the row's height.
        const double leading = layout.control(ToolbarControlID::copy).left();
        // The space after close equals the space before copy, so the row is symmetric within 1e-9.
        EXPECT_NEAR(width - layout.control(ToolbarControlID::close).right(), leading, 1e-9);
        EXPECT_LE(leading, 6 + metrics.toolbarContentInset);
        EXPECT_GE(leading, 2);
        for (const QRectF& control : layout.controls) {
            EXPECT_EQ(control.size(), QSizeF(metrics.toolbarControlSize, metrics.toolbarControlSize));
            EXPECT_DOUBLE_EQ(control.center().y(), metrics.toolbarHeight / 2);
        }
        // Controls within a zone are one spacing apart; the gaps between zones are equal.
        EXPECT_DOUBLE_EQ(layout.control(ToolbarControlID::annotate).left()
                             - layout.control(ToolbarControlID::copy).right(),
                         metrics.toolbarIconSpacing);
        // The leading gap runs from annotate's right edge to share's left edge, so copy and
        // annotate form one zone.
        EXPECT_DOUBLE_EQ(layout.leadingGap.left(), layout.control(ToolbarControlID::annotate).right());
        EXPECT_DOUBLE_EQ(layout.leadingGap.right(), layout.control(ToolbarControlID::share).left());
        // The trailing gap runs from folder to trash, leaving trash and close as the last zone.
        EXPECT_DOUBLE_EQ(layout.trailingGap.left(), layout.control(ToolbarControlID::folder).right());
        EXPECT_DOUBLE_EQ(layout.trailingGap.right(), layout.control(ToolbarControlID::trash).left());
        EXPECT_DOUBLE_EQ(layout.leadingGap.width(), layout.trailingGap.width());
        EXPECT_GE(layout.leadingGap.width(), metrics.toolbarZoneSpacing);
        // Gaps span the full row height.
        EXPECT_EQ(layout.leadingGap.height(), metrics.toolbarHeight);
    }
}

// With no selected item, every item control is disabled at opacity 0.45 and its click does
// nothing, while close still acts. With an item selected, each control acts, only trash is
// destructive, and the tooltip matches the help text with a 0.45 delay.
TEST(ToolbarRow, ItemControlsActOnlyWithASelectedItemWhileCloseAlwaysDoes)
{
    RowHost host;
    const struct
    {
        ToolbarControlID control;
        const char* action;
        const char* tooltip;
        bool destructive;
    } controls[] = {
        {ToolbarControlID::copy, "copy", "Copy (Ctrl+C)", false},
        {ToolbarControlID::annotate, "annotate", "Annotate (Ctrl+E)", false},
        {ToolbarControlID::share, "share", "Share (Ctrl+Shift+S)", false},
        {ToolbarControlID::folder, "folder", "View in Folder (Ctrl+O)", false},
        {ToolbarControlID::trash, "trash", "Delete (Backspace)", true},
    };
    // An empty library: every item control is dimmed and does nothing.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.action);
        IslandToolbarIconButton* button = host.row->iconButton(c.control);
        EXPECT_FALSE(button->inputs().enabled);
        EXPECT_DOUBLE_EQ(button->look().opacity, 0.45);
        host.pointer.click(host.pointer.centreOf(button));
        // A disabled control under the pointer never becomes the active control.
        EXPECT_FALSE(host.row->activeControl().has_value());
    }
    EXPECT_TRUE(host.actions.isEmpty());
    host.pointer.click(host.pointer.centreOf(host.row->closeButton()));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("close")});

    host.actions.clear();
    host.row->setSelectedItem(anItem());
    for (const auto& c : controls) {
        SCOPED_TRACE(c.action);
        IslandToolbarIconButton* button = host.row->iconButton(c.control);
        EXPECT_TRUE(button->inputs().enabled);
        EXPECT_EQ(button->inputs().isDestructive, c.destructive);
        EXPECT_EQ(button->inputs().helpText, QString::fromUtf8(c.tooltip));
        EXPECT_EQ(AppTooltip::of(button)->text(), QString::fromUtf8(c.tooltip));
        EXPECT_DOUBLE_EQ(AppTooltip::of(button)->delay(), 0.45);
        // Cleared before each click so exactly one action name is expected.
        host.actions.clear();
        host.pointer.click(host.pointer.centreOf(button));
        EXPECT_EQ(host.actions, QStringList{QString::fromLatin1(c.action)});
    }
    EXPECT_EQ(AppTooltip::of(host.row->closeButton())->text(), QStringLiteral("Close"));
}

// A tooltip names the key that the island answers with the control's own action.
TEST(ToolbarRow, EachTooltipNamesTheKeyOfItsOwnAction)
{
    const struct
    {
        ToolbarControlID control;
        std::optional<IslandShortcut> shortcut;
    } controls[] = {
        {ToolbarControlID::copy, IslandShortcut::copy},   {ToolbarControlID::annotate, IslandShortcut::edit},
        {ToolbarControlID::share, IslandShortcut::share}, {ToolbarControlID::folder, IslandShortcut::reveal},
        {ToolbarControlID::trash, IslandShortcut::trash}, {ToolbarControlID::close, std::nullopt},
    };
    for (const auto& each : controls) {
        // Each spec is found by its ID, so the test does not depend on the order of controlSpecs.
        const auto& specs = ToolbarRow::controlSpecs();
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const ToolbarRow::ControlSpec& s) { return s.controlID == each.control; });
        ASSERT_NE(spec, specs.end());
        SCOPED_TRACE(spec->label);
        if (!each.shortcut) {
            EXPECT_TRUE(spec->shortcut.isEmpty());
            continue;
        }
        // Each item control has exactly one key combination, which IslandShortcuts::match must map
        // to the same shortcut; close has none.
        ASSERT_EQ(spec->shortcut.count(), 1);
        const QKeyCombination keys = spec->shortcut[0];
        EXPECT_EQ(IslandShortcuts::match(keys.key(), keys.keyboardModifiers()), each.shortcut);
    }
}

// The pill's source is the pressed control if any, else the hovered one. It slides between
// controls, and without a hovered control its target opacity is 0.
TEST(ToolbarRow, ThePillFollowsThePressedControlElseTheHoveredOne)
{
    RowHost host;
    host.row->setSelectedItem(anItem());
    IslandToolbarIconButton* copy = host.row->iconButton(ToolbarControlID::copy);
    IslandToolbarIconButton* share = host.row->iconButton(ToolbarControlID::share);
    ToolbarHoverPill* pill = host.row->hoverPill();

    host.pointer.moveToCentreOf(copy);
    EXPECT_EQ(host.row->activeControl(), ToolbarControlID::copy);
    EXPECT_TRUE(copy->isActiveControl());
    EXPECT_EQ(pill->source(), copy);
    // currentLook is the animated state and look the target; this waits until the animation has
    // reached it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->currentLook() == pill->look(); }));

    // Straight on to the next control: the one pill slides over rather than fading out and in.
    host.pointer.moveToCentreOf(share);
    EXPECT_EQ(host.row->activeControl(), ToolbarControlID::share);
    EXPECT_FALSE(copy->isActiveControl());
    EXPECT_EQ(pill->source(), share);
    // Taken straight after the move: the pill is still mostly opaque and left of share's centre,
    // so it is moving across, not fading.
    const ToolbarHoverPill::Look midway = pill->currentLook();
    EXPECT_GT(midway.opacity, 0.9);
    EXPECT_LT(midway.frame.center().x(), QRectF(share->geometry()).center().x());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->currentLook() == pill->look(); }));
    EXPECT_DOUBLE_EQ(pill->look().frame.center().x(), QRectF(share->geometry()).center().x());
    // The target width is the control's width plus 8, times its current scale.
    EXPECT_DOUBLE_EQ(pill->look().frame.width(), (share->width() + 8) * share->look().scale);

    // While copy is held the pill stays on it, whatever is hovered meanwhile.
    host.row->updatePress(ToolbarControlID::copy, true);
    host.row->updateHover(ToolbarControlID::share, true);
    EXPECT_EQ(host.row->activeControl(), ToolbarControlID::copy);
    EXPECT_TRUE(copy->isPressedControl());
    // Holding copy gives the pill its pressed fill of 0.16.
    EXPECT_DOUBLE_EQ(pill->look().fillOpacity, 0.16);
    host.row->updatePress(ToolbarControlID::copy, false);
    // When the press ends, the hover of share takes the pill.
    EXPECT_EQ(host.row->activeControl(), ToolbarControlID::share);

    // A late leave of copy does not clear the hover of share.
    host.row->updateHover(ToolbarControlID::copy, false);
    EXPECT_EQ(host.row->hoveredControl(), ToolbarControlID::share);

    // Leaving the row: no pill.
    host.pointer.moveTo(host.below());
    EXPECT_FALSE(host.row->activeControl().has_value());
    EXPECT_EQ(pill->source(), nullptr);
    EXPECT_DOUBLE_EQ(pill->look().opacity, 0);
}

// Disabling the pressed and hovered control clears both states and the pill, and the later release
// does not act.
TEST(ToolbarRow, AControlThatTurnsDisabledUnderThePointerLosesThePill)
{
    RowHost host;
    host.row->setSelectedItem(anItem());
    IslandToolbarIconButton* trash = host.row->iconButton(ToolbarControlID::trash);
    const QPoint centre = host.pointer.centreOf(trash);
    host.pointer.moveTo(centre);
    host.pointer.press(centre);
    EXPECT_EQ(host.row->pressedControl(), ToolbarControlID::trash);

    // The last screenshot went to the Trash: the library is empty.
    host.row->setSelectedItem(std::nullopt);
    EXPECT_FALSE(host.row->hoveredControl().has_value());
    EXPECT_FALSE(host.row->pressedControl().has_value());
    EXPECT_FALSE(trash->isActiveControl());
    EXPECT_EQ(host.row->hoverPill()->source(), nullptr);
    host.pointer.release(centre);
    EXPECT_TRUE(host.actions.isEmpty());
}

// Pressing in a gap and moving reports the translation since the press on each move, then one
// final report with ended set. A press with no movement reports nothing.
TEST(ToolbarRow, DraggingAGapMovesTheIslandAndEndsWithOneFinalReport)
{
    RowHost host;
    host.row->setSelectedItem(anItem());
    const ToolbarRow::Layout layout = host.row->currentLayout();
    const QPoint gap = host.pointer.inWindow(host.row, layout.trailingGap.center());

    // Less than a point: not a drag.
    host.pointer.moveTo(gap);
    host.pointer.press(gap);
    // Moving to the same point is zero distance, below the one-point threshold.
    host.pointer.moveTo(gap);
    host.pointer.release(gap);
    EXPECT_TRUE(host.windowDrags.isEmpty());

    host.pointer.press(gap);
    host.pointer.moveTo(gap + QPoint(1, 0));
    host.pointer.moveTo(gap + QPoint(4, -3));
    host.pointer.moveTo(gap + QPoint(9, 6));
    host.pointer.release(gap + QPoint(9, 6));
    ASSERT_EQ(host.windowDrags.size(), 4);
    EXPECT_EQ(host.windowDrags[0], std::make_pair(QSizeF(1, 0), false));
    EXPECT_EQ(host.windowDrags[1], std::make_pair(QSizeF(4, -3), false));
    EXPECT_EQ(host.windowDrags[2], std::make_pair(QSizeF(9, 6), false));
    // The final report repeats the last translation, (9, 6), with ended true.
    EXPECT_EQ(host.windowDrags[3], std::make_pair(QSizeF(9, 6), true));

    // A drag that starts on a control, or at the row's end, does not move the island.
    host.windowDrags.clear();
    // The first start is share's centre, the second is 2 points into the row, inside its end
    // inset.
    for (const QPoint start : {host.pointer.centreOf(host.row->iconButton(ToolbarControlID::share)),
                               host.pointer.inWindow(host.row, QPointF(2, host.row->height() / 2.0))}) {
        host.pointer.moveTo(start);
        host.pointer.press(start);
        host.pointer.moveTo(start + QPoint(20, 10));
        host.pointer.release(start + QPoint(20, 10));
    }
    EXPECT_TRUE(host.windowDrags.isEmpty());
    // The release after dragging off share is outside it, so no action runs either.
    EXPECT_TRUE(host.actions.isEmpty());
}
