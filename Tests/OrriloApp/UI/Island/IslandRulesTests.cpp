/*
 * Table-driven checks of the island's non-visual rules: per-size layout metrics, per-appearance
 * theme tokens, when the island stays up or hides, where it is placed and stored on screen, and
 * which key presses map to shortcuts. No widget is shown. Each test feeds rows into a static
 * function or factory and compares its result field by field. SCOPED_TRACE or a streamed row name
 * identifies the failing row.
 */
#include "Models/RawValueEnum.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandPlacement.h"
#include "UI/Island/IslandShortcut.h"
#include "UI/Island/IslandThemeTokens.h"
#include "UI/Island/IslandVisibilityRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Labels trace output with the size's raw string value.
std::string describe(IslandSize size) { return toRawValue(size).toStdString(); }

} // namespace

TEST(IslandLayoutMetrics, EachSizeHasItsSideAndLengths)
{
    struct Row
    {
        IslandSize size;
        double side, horizontalPadding, topPadding, previewHeight, toolbarHeight, thumbSize, trayHeight, metadataHeight,
            toolbarControlSize, cornerRadius;
    };
    // One row per size, from extraSmall to xLarge.
    const Row rows[] = {
        {IslandSize::extraSmall, 232, 10, 3, 128, 30, 24, 26, 24, 24, 22},
        {IslandSize::small, 266, 12, 4, 147, 34, 30, 30, 28, 28, 24},
        {IslandSize::medium, 340, 12, 5, 209, 34, 34, 34, 30, 30, 24},
        {IslandSize::large, 420, 12, 7, 277, 34, 38, 40, 32, 32, 24},
        {IslandSize::xLarge, 500, 12, 9, 345, 34, 42, 45, 34, 32, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.size));
        // Each size's metrics are built once, then checked against its row, the shared insets and
        // the stacking rule.
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(row.size);
        EXPECT_EQ(panelSide(row.size), row.side);
        EXPECT_EQ(metrics.horizontalPadding, row.horizontalPadding);
        EXPECT_EQ(metrics.topPadding, row.topPadding);
        EXPECT_EQ(metrics.previewHeight, row.previewHeight);
        EXPECT_EQ(metrics.toolbarHeight, row.toolbarHeight);
        EXPECT_EQ(metrics.thumbSize, row.thumbSize);
        EXPECT_EQ(metrics.trayHeight, row.trayHeight);
        EXPECT_EQ(metrics.metadataHeight, row.metadataHeight);
        EXPECT_EQ(metrics.toolbarControlSize, row.toolbarControlSize);
        EXPECT_EQ(metrics.cornerRadius, row.cornerRadius);
        // The rows span the whole content column in every size.
        EXPECT_EQ(metrics.previewHorizontalInset, 0);
        EXPECT_EQ(metrics.toolbarContentInset, 0);
        // Everything stacked from the top fits inside the panel.
        const double stacked = metrics.topPadding + metrics.toolbarHeight + metrics.toolbarToPreviewSpacing
                               + metrics.previewHeight + metrics.previewToMetaSpacing + metrics.metadataHeight
                               + metrics.metaToTraySpacing + metrics.trayHeight + metrics.bottomPadding;
        EXPECT_LE(stacked, row.side);
    }
    // Gives the content column width at the extremes: 232 - 2 * 10 = 212 and 500 - 2 * 12 = 476.
    EXPECT_EQ(panelSide(IslandSize::extraSmall)
                  - 2 * IslandLayoutMetrics::forSize(IslandSize::extraSmall).horizontalPadding,
              212);
    EXPECT_EQ(panelSide(IslandSize::xLarge) - 2 * IslandLayoutMetrics::forSize(IslandSize::xLarge).horizontalPadding,
              476);
}

TEST(IslandThemeTokens, EachAppearanceHasItsColumn)
{
    struct Row
    {
        IslandAppearanceStyle style;
        bool contrast;
        QColor iconPrimary;
        double surfaceAlpha, ambientRadius, unselectedThumbnailOpacity;
    };
    // One row per appearance and contrast pair.
    const Row rows[] = {
        {IslandAppearanceStyle::light, false, Qt::black, 0.07, 36, 0.90},
        {IslandAppearanceStyle::light, true, Qt::black, 0.12, 36, 0.96},
        {IslandAppearanceStyle::dark, false, Qt::white, 0.10, 30, 0.94},
        {IslandAppearanceStyle::dark, true, Qt::white, 0.16, 30, 0.98},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toRawValue(row.style).toStdString() + (row.contrast ? " contrast" : ""));
        const IslandThemeTokens tokens = IslandThemeTokens::forAppearance(row.style, row.contrast);
        EXPECT_EQ(tokens.iconPrimary.rgb(), row.iconPrimary.rgb());
        // The surface is white in all four rows. Only its alpha varies, checked within 0.003
        // rather than exactly.
        EXPECT_EQ(tokens.surfaceBackground.rgb(), QColor(Qt::white).rgb());
        EXPECT_NEAR(tokens.surfaceBackground.alphaF(), row.surfaceAlpha, 0.003);
        EXPECT_EQ(tokens.containerAmbientShadowRadius, row.ambientRadius);
        EXPECT_EQ(tokens.unselectedThumbnailOpacity, row.unselectedThumbnailOpacity);
        // The toolbar interaction tint is fully opaque in all four rows.
        EXPECT_EQ(tokens.toolbarInteractionTint.alphaF(), 1.0f);
    }
    // The readability wash stays dark on both palettes.
    EXPECT_EQ(IslandThemeTokens::forAppearance(IslandAppearanceStyle::dark, false).previewReadabilityWash.rgb(),
              QColor(Qt::black).rgb());
}

TEST(IslandThemeTokens, IncreasedContrastRaisesEveryOpacityAndKeepsTheShadowGeometry)
{
    // Covers every appearance style, not only the ones tabled above.
    for (const IslandAppearanceStyle style : allCases<IslandAppearanceStyle>()) {
        SCOPED_TRACE(toRawValue(style).toStdString());
        const IslandThemeTokens normal = IslandThemeTokens::forAppearance(style, false);
        const IslandThemeTokens contrast = IslandThemeTokens::forAppearance(style, true);
        // Pointers to members let one loop compare each colour's alpha between the two token sets.
        // The test uses a strict greater-than, so an equal alpha fails.
        const QColor IslandThemeTokens::*colours[] = {&IslandThemeTokens::iconPrimary,
                                                      &IslandThemeTokens::iconSecondary,
                                                      &IslandThemeTokens::textPrimary,
                                                      &IslandThemeTokens::textSecondary,
                                                      &IslandThemeTokens::surfaceBackground,
                                                      &IslandThemeTokens::innerStrokeColor,
                                                      &IslandThemeTokens::previewWellFill,
                                                      &IslandThemeTokens::previewReadabilityWash,
                                                      &IslandThemeTokens::previewWellStroke,
                                                      &IslandThemeTokens::previewWellHighlightStroke,
                                                      &IslandThemeTokens::edgeStrokeColor,
                                                      &IslandThemeTokens::containerTint,
                                                      &IslandThemeTokens::containerTopHighlight,
                                                      &IslandThemeTokens::thumbnailDefaultStroke,
                                                      &IslandThemeTokens::thumbnailSelectedStroke,
                                                      &IslandThemeTokens::thumbnailPlateFill,
                                                      &IslandThemeTokens::thumbnailPlateSelectedFill};
        for (const auto colour : colours)
            EXPECT_GT((contrast.*colour).alphaF(), (normal.*colour).alphaF());
        // The same strict comparison applies to each plain opacity value.
        const double IslandThemeTokens::*opacities[] = {
            &IslandThemeTokens::iconIdleOpacityFloor,       &IslandThemeTokens::filenameOpacity,
            &IslandThemeTokens::timestampOpacity,           &IslandThemeTokens::shadowOpacity,
            &IslandThemeTokens::previewMaterialOpacity,     &IslandThemeTokens::containerAmbientShadowOpacity,
            &IslandThemeTokens::containerMainShadowOpacity, &IslandThemeTokens::thumbnailSelectedShadowOpacity,
            &IslandThemeTokens::unselectedThumbnailOpacity};
        for (const auto opacity : opacities)
            EXPECT_GT(contrast.*opacity, normal.*opacity);
        // Contrast changes only opacities. The radius and vertical offset of both container
        // shadows stay equal.
        EXPECT_EQ(contrast.containerAmbientShadowRadius, normal.containerAmbientShadowRadius);
        EXPECT_EQ(contrast.containerAmbientShadowY, normal.containerAmbientShadowY);
        EXPECT_EQ(contrast.containerMainShadowRadius, normal.containerMainShadowRadius);
        EXPECT_EQ(contrast.containerMainShadowY, normal.containerMainShadowY);
    }
}

TEST(IslandVisibilityRules, WhatKeepsTheIslandUp)
{
    using Inputs = IslandVisibilityRules::Inputs;
    struct Row
    {
        const char* name;
        Inputs inputs;
        bool remains;
    };
    // Each row starts from a default Inputs and changes one or two fields. The "idle, timed" row
    // shows the defaults alone give false.
    const auto with = [](auto change) {
        Inputs inputs;
        change(inputs);
        return inputs;
    };
    const Row rows[] = {
        {"idle, timed", with([](Inputs&) {}), false},
        {"hovered", with([](Inputs& i) { i.isHovered = true; }), true},
        {"window drag", with([](Inputs& i) { i.isWindowDragging = true; }), true},
        {"drag-out", with([](Inputs& i) { i.isItemDragging = true; }), true},
        {"renaming", with([](Inputs& i) { i.isRenaming = true; }), true},
        {"previewing", with([](Inputs& i) { i.isPreviewing = true; }), true},
        {"pinned item kept", with([](Inputs& i) { i.anyItemPinned = true; }), true},
        {"pinned item, not kept", with([](Inputs& i) {
             i.anyItemPinned = true;
             i.pinnedKeepsVisible = false;
         }),
         false},
        {"never hide", with([](Inputs& i) { i.durationMode = IslandDurationMode::neverHide; }), true},
        {"when inactive", with([](Inputs& i) { i.durationMode = IslandDurationMode::hideWhenInactive; }), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IslandVisibilityRules::shouldRemainVisible(row.inputs), row.remains) << row.name;
}

TEST(IslandVisibilityRules, TheArmedHideByMode)
{
    struct Row
    {
        const char* name;
        IslandDurationMode mode;
        double seconds;
        bool selectedPinned;
        std::optional<double> delay;
        bool countdown;
    };
    // NaN stands for a duration that is not a number. The table expects it to be treated like zero
    // or a negative value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In timed mode a duration below one second becomes 1.0: 0.5, 0, -5 and NaN all give 1.0.
    // hideWhenInactive ignores the seconds and uses 0.8. neverHide plans no hide at all.
    const Row rows[] = {
        {"timed", IslandDurationMode::timed, 30, false, 30, true},
        {"half a second counts as one", IslandDurationMode::timed, 0.5, false, 1.0, true},
        {"zero", IslandDurationMode::timed, 0, false, 1.0, true},
        {"negative", IslandDurationMode::timed, -5, false, 1.0, true},
        {"not a number", IslandDurationMode::timed, nan, false, 1.0, true},
        {"pinned selection: no ring", IslandDurationMode::timed, 10, true, 10, false},
        {"when inactive", IslandDurationMode::hideWhenInactive, 30, false, 0.8, false},
        {"never", IslandDurationMode::neverHide, 30, false, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan = IslandVisibilityRules::planHide(row.mode, row.seconds, row.selectedPinned);
        // Whether a plan exists must match before its delay is read. A row without a delay skips
        // the value checks.
        ASSERT_EQ(plan.has_value(), row.delay.has_value());
        if (!plan)
            continue;
        EXPECT_DOUBLE_EQ(plan->delay, *row.delay);
        EXPECT_EQ(plan->showsCountdown, row.countdown);
    }
    // remainingFraction works as 1 - first / second, floored at 0: with a second argument of 4, 1
    // gives 0.75 and 5 gives 0 rather than -0.25.
    EXPECT_DOUBLE_EQ(IslandVisibilityRules::remainingFraction(0, 4), 1.0);
    EXPECT_DOUBLE_EQ(IslandVisibilityRules::remainingFraction(1, 4), 0.75);
    EXPECT_DOUBLE_EQ(IslandVisibilityRules::remainingFraction(5, 4), 0.0);
}

TEST(IslandPlacement, TheIslandSitsTwelvePointsInFromTheBottomRightCorner)
{
    struct Row
    {
        const char* name;
        QRectF area;
        double side;
        QRectF frame;
    };
    // Frame origin is the area's right and bottom edges minus the 12 inset and the side. In the
    // first row, 1280 - 12 - 232 = 1036 and 800 - 12 - 232 = 556. Below the top panel, y is 28 +
    // 772 - 12 - 500 = 288.
    const Row rows[] = {
        {"primary screen", QRectF(0, 0, 1280, 800), 232, QRectF(1036, 556, 232, 232)},
        {"below a top panel", QRectF(0, 28, 1280, 772), 500, QRectF(768, 288, 500, 500)},
        {"screen to the right", QRectF(1280, 0, 1920, 1080), 340, QRectF(2848, 728, 340, 340)},
        {"too narrow: the right edge wins", QRectF(100, 0, 200, 800), 232, QRectF(68, 556, 232, 232)},
        {"too low: the top edge wins", QRectF(0, 50, 800, 200), 232, QRectF(556, 50, 232, 232)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IslandPlacement::desiredFrame(row.area, row.side), row.frame) << row.name;
}

TEST(IslandPlacement, AWindowManagersFrameAroundTheIslandSitsTwelvePointsIn)
{
    // i3 with a border, a titled frame: the frame's outer edges keep the inset, the island sits inside.
    EXPECT_EQ(IslandPlacement::desiredFrame(QRectF(0, 0, 1280, 780), 232, QMarginsF(2, 18, 2, 2)),
              QRectF(1034, 534, 232, 232));
    EXPECT_EQ(IslandPlacement::desiredFrame(QRectF(0, 0, 1280, 780), 232, QMarginsF()), QRectF(1036, 536, 232, 232));
    // On an area too small even for the frame, the frame's right and top edges win.
    EXPECT_EQ(IslandPlacement::desiredFrame(QRectF(100, 0, 200, 800), 232, QMarginsF(4, 20, 4, 4)),
              QRectF(64, 552, 232, 232));
}

TEST(IslandPlacement, AWorkAreaThatCannotHoldTheIslandGivesWayToTheScreen)
{
    const QRectF screen(0, 0, 1440, 900);
    const QSizeF frame(232, 232);
    const struct
    {
        const char* name;
        QRectF workArea;
        QRectF area;
    } cases[] = {
        {"the work area of a bottom panel", QRectF(0, 0, 1440, 860), QRectF(0, 0, 1440, 860)},
        {"empty", QRectF(0, 0, 0, 0), screen},
        {"off the screen", QRectF(5000, 5000, 100, 100), screen},
        {"a pixel in the corner", QRectF(1430, 890, 1, 1), screen},
        {"narrower than the island", QRectF(0, 0, 200, 900), screen},
        {"lower than the island", QRectF(0, 0, 1440, 231), screen},
        {"reaching off the screen: its part on it", QRectF(-100, 0, 1540, 1000), QRectF(0, 0, 1440, 900)},
        {"just holding the island", QRectF(1208, 668, 232, 232), QRectF(1208, 668, 232, 232)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QRectF area = IslandPlacement::placementArea(testCase.workArea, screen, frame);
        EXPECT_EQ(area, testCase.area);
        // Wherever the area came from, the island lies wholly on the screen.
        EXPECT_TRUE(screen.contains(IslandPlacement::desiredFrame(area, 232)));
    }
}

TEST(IslandPlacement, ADraggedPanelStaysOnItsScreenAndIsStoredFromTheBottomLeft)
{
    const QRectF area(0, 28, 1280, 772);
    const QSizeF size(232, 232);
    // Origins are clamped so the 232 x 232 panel stays inside the area. (-50, 0) moves to its
    // top-left (0, 28). (1200, 700) caps at 1280 - 232 = 1048 and 28 + 772 - 232 = 568.
    EXPECT_EQ(IslandPlacement::clampedOrigin(QPointF(400, 300), size, area), QPointF(400, 300));
    EXPECT_EQ(IslandPlacement::clampedOrigin(QPointF(-50, 0), size, area), QPointF(0, 28));
    EXPECT_EQ(IslandPlacement::clampedOrigin(QPointF(1200, 700), size, area), QPointF(1048, 568));

    // Measured from the primary screen's bottom-left corner, y upwards.
    const QRectF primary(0, 0, 1280, 800);
    // Stored y is the primary screen's height minus the frame's bottom: 800 - (556 + 232) = 12,
    // and 800 - 232 = 568.
    EXPECT_EQ(IslandPlacement::storedPosition(QRectF(1036, 556, 232, 232), primary), (DisplayPosition{1036, 12}));
    EXPECT_EQ(IslandPlacement::storedPosition(QRectF(0, 0, 232, 232), primary), (DisplayPosition{0, 568}));
    // A screen above the primary one has positions above its height.
    EXPECT_EQ(IslandPlacement::storedPosition(QRectF(10, -400, 232, 232), primary), (DisplayPosition{10, 968}));
}

TEST(IslandShortcuts, TheFirstMatchingRowDecides)
{
    // Modifier sets named for the table. none is empty.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    struct Row
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<IslandShortcut> shortcut;
    };
    // Keypad modifier is accepted for Enter and Right. Ctrl+Z stays undo with Shift or Alt added,
    // while Ctrl+Shift+C and Ctrl+S alone give no shortcut. Unlisted keys such as Up, Escape and
    // Tab give nullopt.
    const Row rows[] = {
        {"Return renames", Qt::Key_Return, none, IslandShortcut::rename},
        {"keypad Enter renames", Qt::Key_Enter, keypad, IslandShortcut::rename},
        {"Ctrl+Return is not a rename", Qt::Key_Return, ctrl, std::nullopt},
        {"Space previews", Qt::Key_Space, none, IslandShortcut::quickLook},
        {"Shift+Space does not", Qt::Key_Space, shift, std::nullopt},
        {"Ctrl+Z undoes", Qt::Key_Z, ctrl, IslandShortcut::undo},
        {"Ctrl+Shift+Z undoes", Qt::Key_Z, ctrl | shift, IslandShortcut::undo},
        {"Ctrl+Alt+Z undoes", Qt::Key_Z, ctrl | alt, IslandShortcut::undo},
        {"Z alone does not", Qt::Key_Z, none, std::nullopt},
        {"Ctrl+C copies", Qt::Key_C, ctrl, IslandShortcut::copy},
        {"Ctrl+Shift+C does nothing", Qt::Key_C, ctrl | shift, std::nullopt},
        {"Ctrl+E edits", Qt::Key_E, ctrl, IslandShortcut::edit},
        {"Ctrl+O reveals", Qt::Key_O, ctrl, IslandShortcut::reveal},
        {"Ctrl+Shift+S shares", Qt::Key_S, ctrl | shift, IslandShortcut::share},
        {"Ctrl+S alone does nothing", Qt::Key_S, ctrl, std::nullopt},
        {"Left", Qt::Key_Left, none, IslandShortcut::selectPrevious},
        {"Shift+Right", Qt::Key_Right, shift, IslandShortcut::selectNext},
        {"keypad Right", Qt::Key_Right, keypad, IslandShortcut::selectNext},
        {"Ctrl+Left is not", Qt::Key_Left, ctrl, std::nullopt},
        {"Backspace trashes", Qt::Key_Backspace, none, IslandShortcut::trash},
        {"Delete trashes", Qt::Key_Delete, none, IslandShortcut::trash},
        {"Shift+Delete does not", Qt::Key_Delete, shift, std::nullopt},
        {"Up is no shortcut", Qt::Key_Up, none, std::nullopt},
        {"Escape is no shortcut", Qt::Key_Escape, none, std::nullopt},
        {"Tab is no shortcut", Qt::Key_Tab, none, std::nullopt},
    };
    // match returns an optional, so a row expecting no shortcut compares against nullopt.
    for (const Row& row : rows)
        EXPECT_EQ(IslandShortcuts::match(row.key, row.modifiers), row.shortcut) << row.name;
}
