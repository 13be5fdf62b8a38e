/*
 * Checks the island's pure rules without showing a window: row rectangles for each island size,
 * container and card looks, the preview's press-and-drag bookkeeping, text for file names and
 * empty states, rename-name normalisation, drag ordering and how the folder-access card fits. Most
 * tests build their inputs from IslandLayoutMetrics::forSize or construct a model directly. They
 * then compare the results with tables of expected numbers, one row per case. MainPreviewGesture
 * and MetaRowModel are driven through ordered calls, so their checks depend on the state earlier
 * calls left. The tests share nothing but the item helper below.
 */
#include "Models/RawValueEnum.h"
#include "UI/Common/AnimationTiming.h"
#include "UI/Island/Controls/FocusWashRounded.h"
#include "UI/Island/Controls/ToolbarGlyphButton.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Island/Glass/GlassSurfaceModifier.h"
#include "UI/Island/IslandFont.h"
#include "UI/Island/IslandItemDrag.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/MetaRow/MetaRowModel.h"
#include "UI/Island/Preview/EmptyStateDetails.h"
#include "UI/Island/Preview/FolderAccessButton.h"
#include "UI/Island/Preview/FolderAccessRecoveryView.h"
#include "UI/Island/Preview/MainPreviewGesture.h"
#include "UI/Island/Preview/MainPreviewLook.h"

#include <QFontMetricsF>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Builds a ScreenshotItem for a path; the default creation time carries 7 seconds so the time-text
// check can prove that seconds are left out, and the remaining fields are fixed for every item.
ScreenshotItem item(const QString& path, QDateTime createdAt = QDateTime(QDate(2026, 12, 14), QTime(15, 41, 7)))
{
    // createUuid gives each call its own id, so items are told apart by id even when their paths
    // match; the drag test's selection set depends on this.
    return ScreenshotItem{QUuid::createUuid(), path, createdAt, 1, false, std::nullopt};
}

} // namespace

// compute is called once with true, which lays out the meta row and the thumbnail strip, and once
// with false, which lays out the empty-state details instead.
TEST(IslandRootLayout, StacksTheRowsFromTheTopAtEverySize)
{
    // Expected tops per size; in every row emptyHeight equals stripBottom - metaTop, e.g.
    // extraSmall 219 - 167 = 52, so the details fill exactly the rows they replace.
    struct Row
    {
        IslandSize size;
        double previewTop, metaTop, stripTop, stripBottom, emptyHeight;
    };
    // top padding + toolbar + spacing = the preview's top; the empty-state details take the
    // file-name row, its spacing and the strip.
    const Row rows[] = {
        {IslandSize::extraSmall, 35, 167, 193, 219, 52}, {IslandSize::small, 40, 191, 221, 251, 60},
        {IslandSize::medium, 42, 256, 289, 323, 67},     {IslandSize::large, 45, 327, 363, 403, 76},
        {IslandSize::xLarge, 48, 399, 437, 482, 83},
    };
    for (const Row& row : rows) {
        // Names the size in any failure message, since the loop otherwise reports the same line
        // for all five sizes.
        SCOPED_TRACE(toRawValue(row.size).toStdString());
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(row.size);
        const double side = panelSide(row.size);
        // The side passed is the panel's own, so the toolbar and preview widths below follow from
        // it minus the horizontal padding.
        const IslandRootLayout full = IslandRootLayout::compute(metrics, side, true);
        // The toolbar starts at the top padding and spans the side less one padding on each side.
        EXPECT_EQ(full.toolbarRow, QRectF(metrics.horizontalPadding, metrics.topPadding,
                                          side - 2 * metrics.horizontalPadding, metrics.toolbarHeight));
        EXPECT_EQ(full.preview.top(), row.previewTop);
        EXPECT_EQ(full.preview.height(), metrics.previewHeight);
        EXPECT_EQ(full.preview.width(), side - 2 * metrics.horizontalPadding);
        EXPECT_EQ(full.metaRow.top(), row.metaTop);
        EXPECT_EQ(full.thumbnailStrip.top(), row.stripTop);
        EXPECT_EQ(full.thumbnailStrip.bottom(), row.stripBottom);
        // With items present the details get an empty rectangle, which is how the view knows to
        // hide them.
        EXPECT_TRUE(full.emptyStateDetails.isEmpty());
        // Spare height stays below the last row.
        EXPECT_LE(full.thumbnailStrip.bottom() + metrics.bottomPadding, side);

        // Without items the preview stays in the same place, so the card does not jump when the
        // last screenshot goes.
        const IslandRootLayout empty = IslandRootLayout::compute(metrics, side, false);
        EXPECT_EQ(empty.preview, full.preview);
        EXPECT_TRUE(empty.metaRow.isEmpty());
        EXPECT_TRUE(empty.thumbnailStrip.isEmpty());
        // The details take the meta row's top, so the empty state starts where the file name
        // would.
        EXPECT_EQ(empty.emptyStateDetails.top(), row.metaTop);
        EXPECT_EQ(empty.emptyStateDetails.height(), row.emptyHeight);
        // The standalone height must match the layout's, or the details view and the layout would
        // disagree on its size.
        EXPECT_EQ(EmptyStateDetails::height(metrics), row.emptyHeight);
    }
}

TEST(IslandContainerLook, OpacityAndScaleFollowPinsDragsAndPresses)
{
    struct Row
    {
        bool pinned, dragging, holding;
        double opacity;
    };
    // Each flag shifts the base 0.88 on its own: pinned +0.02, dragging -0.05, holding -0.03; with
    // both dragging and holding only the drag counts, so the last row equals pinned-and-dragging,
    // 0.90 - 0.05 = 0.85.
    const Row rows[] = {
        {false, false, false, 0.88},
        {true, false, false, 0.90},
        {false, true, false, 0.83},
        {true, true, false, 0.85},
        {false, false, true, 0.85},
        {true, false, true, 0.87},
        // A drag-out wins over a press.
        {true, true, true, 0.85},
    };
    // NEAR rather than EQ because each value is a sum of doubles; the three flags are streamed to
    // name the failing row.
    for (const Row& row : rows)
        EXPECT_NEAR(IslandContainerLook::opacity(row.pinned, row.dragging, row.holding), row.opacity, 1e-9)
            << row.pinned << row.dragging << row.holding;
    // A first argument of true and a second of false each multiply by 0.985 on their own, so
    // together they give 0.985 × 0.985 ≈ 0.970.
    EXPECT_EQ(IslandContainerLook::scale(false, true), 1.0);
    EXPECT_EQ(IslandContainerLook::scale(true, true), 0.985);
    EXPECT_EQ(IslandContainerLook::scale(false, false), 0.985);
    EXPECT_NEAR(IslandContainerLook::scale(true, false), 0.985 * 0.985, 1e-12);
}

TEST(MainPreviewLook, TheCardRisesWhenHoveredAndMoreWhenPressedOrDraggedOut)
{
    using MainPreviewLook::Emphasis;
    // The third argument alone gives hovered; either of the first two gives raised, and raised
    // outranks hover when both apply.
    EXPECT_EQ(MainPreviewLook::emphasis(false, false, false), Emphasis::rest);
    EXPECT_EQ(MainPreviewLook::emphasis(false, false, true), Emphasis::hovered);
    EXPECT_EQ(MainPreviewLook::emphasis(true, false, false), Emphasis::raised);
    EXPECT_EQ(MainPreviewLook::emphasis(false, true, true), Emphasis::raised);

    // Cards are compared as whole values, so a change to any one field of a look fails here.
    const MainPreviewLook::Card rest = MainPreviewLook::card(Emphasis::rest);
    const MainPreviewLook::Card hovered = MainPreviewLook::card(Emphasis::hovered);
    const MainPreviewLook::Card raised = MainPreviewLook::card(Emphasis::raised);
    EXPECT_EQ(rest, (MainPreviewLook::Card{1.0, 0.10, 6, 0, 0.08, 8, 1}));
    EXPECT_EQ(hovered, (MainPreviewLook::Card{1.015, 0.14, 8, 2, 0.10, 9, 1}));
    EXPECT_EQ(raised, (MainPreviewLook::Card{1.025, 0.18, 10, 2, 0.12, 10, 2}));
    // The animation's steps lie between the looks.
    EXPECT_EQ(MainPreviewLook::cardAt(0), rest);
    EXPECT_EQ(MainPreviewLook::cardAt(1), hovered);
    EXPECT_EQ(MainPreviewLook::cardAt(2), raised);
    EXPECT_NEAR(MainPreviewLook::cardAt(1.5).scale, 1.02, 1e-9);
}

TEST(MainPreviewLook, ThePictureFillsTheCardEnlargedAndLifted)
{
    const IslandLayoutMetrics small = IslandLayoutMetrics::forSize(IslandSize::small);
    // The card is 242 by 147, and the small size's metrics supply the insets.
    const QRectF card(0, 0, 242, 147);
    // Insets: max(6 - 2, 3) across, max(6 - 5, 1) down.
    EXPECT_EQ(MainPreviewLook::innerFrame(card, small), QRectF(4, 1, 234, 145));
    // A 280 x 220 thumbnail fits the frame by its height, then grows by 1.18 about the frame's
    // centre, 2 points higher.
    const QRectF picture = MainPreviewLook::imageRect(card, QSizeF(280, 220), small);
    // Fitted by height, the picture is 145 × 1.18 ≈ 171.1 high and 145 × 280/220 ≈ 184.5 wide
    // before growth, ≈ 217.8 after.
    EXPECT_NEAR(picture.height(), 145 * 1.18, 1e-9);
    EXPECT_NEAR(picture.width(), 145 * 280.0 / 220 * 1.18, 1e-9);
    // The frame's centre is (4 + 117, 1 + 72.5) = (121, 73.5); the lift moves only y.
    EXPECT_NEAR(picture.center().x(), 121, 1e-9);
    EXPECT_NEAR(picture.center().y(), 73.5 - 2, 1e-9);
    // A thumbnail of no size gives an empty rectangle rather than a division by a zero height.
    EXPECT_TRUE(MainPreviewLook::imageRect(card, QSizeF(), small).isEmpty());
    // The bound is the frame grown by the same 1.18, whatever the picture's aspect.
    EXPECT_NEAR(MainPreviewLook::imageBound(card, small).width(), 234 * 1.18, 1e-9);
    // The folder-access area is inset 14 on every side: 242 - 28 = 214 and 147 - 28 = 119.
    EXPECT_EQ(MainPreviewLook::folderAccessRect(card), QRectF(14, 14, 214, 119));
}

TEST(MainPreviewGesture, PressesDragsAndCursorsFollowTheirRules)
{
    // pushed counts cursor pushes minus pops and maximum keeps the deepest count seen; holds logs
    // every hold report; answer is what the drag-out request returns, where nullopt stands for no
    // item.
    struct Recorder
    {
        int pushed = 0;
        int maximum = 0;
        QList<bool> holds;
        int dragRequests = 0;
        std::optional<bool> answer = true;
    } record;
    // The four callbacks, in order: push a cursor, pop a cursor, report a hold, and ask for a
    // drag-out.
    MainPreviewGesture gesture({[&] { record.maximum = std::max(record.maximum, ++record.pushed); },
                                [&] { --record.pushed; }, [&](bool holding) { record.holds.append(holding); },
                                [&] {
                                    ++record.dragRequests;
                                    return record.answer;
                                }});

    // Hover: one arrow. A press replaces it by the press cursor: still one.
    gesture.hoverChanged(true);
    EXPECT_EQ(record.pushed, 1);
    // A translation of zero starts a press, as a drag recogniser reports at the moment of the
    // press.
    gesture.dragChanged(QPointF());
    EXPECT_TRUE(gesture.isHolding());
    EXPECT_TRUE(gesture.hasGrabCursor());
    EXPECT_FALSE(gesture.hasHoverCursor());
    EXPECT_EQ(record.pushed, 1);
    // Within 3 points no drag-out is asked for; beyond, once, while it answers true.
    gesture.dragChanged(QPointF(3, 0));
    EXPECT_EQ(record.dragRequests, 0);
    gesture.dragChanged(QPointF(3.01, 0));
    gesture.dragChanged(QPointF(10, 10));
    EXPECT_EQ(record.dragRequests, 1);
    EXPECT_TRUE(gesture.hasStartedDrag());
    // Released while still hovered: the hover cursor comes back.
    gesture.dragEnded();
    EXPECT_EQ(record.holds, (QList<bool>{true, false}));
    EXPECT_TRUE(gesture.hasHoverCursor());
    EXPECT_EQ(record.pushed, 1);

    // A refused drag-out is asked again at the next movement beyond 3 points.
    record.answer = false;
    gesture.dragChanged(QPointF());
    gesture.dragChanged(QPointF(0, 5));
    gesture.dragChanged(QPointF(0, 6));
    EXPECT_EQ(record.dragRequests, 3);
    EXPECT_FALSE(gesture.hasStartedDrag());
    // No item: nothing to drag, only the hold is reported.
    record.answer = std::nullopt;
    gesture.dragChanged(QPointF(0, 9));
    EXPECT_FALSE(gesture.hasStartedDrag());

    // The drag-out's end finishes a press whose release never came; released after the hover
    // ended, nothing is left pushed.
    gesture.hoverChanged(false);
    EXPECT_EQ(record.pushed, 1) << "the press cursor stays while pressed";
    // The drag-out's start and end arrive without dragEnded; the end must close the press and pop
    // its cursor.
    gesture.draggingOutChanged(true);
    EXPECT_TRUE(gesture.isHolding());
    gesture.draggingOutChanged(false);
    EXPECT_FALSE(gesture.isHolding());
    EXPECT_EQ(record.holds.last(), false);
    EXPECT_EQ(record.pushed, 0);

    // Disappearing while held reports the end and leaves no cursor.
    gesture.hoverChanged(true);
    gesture.dragChanged(QPointF());
    gesture.disappeared();
    EXPECT_EQ(record.holds.last(), false);
    EXPECT_EQ(record.pushed, 0);
    EXPECT_FALSE(gesture.isHolding());
    // maximum 1 shows the hover and press cursors replaced each other rather than stacking.
    EXPECT_EQ(record.maximum, 1);
}

TEST(EmptyStateDetails, TextGrowsWithTheFileNameRowHeight)
{
    using Sizes = EmptyStateDetails::FontSizes;
    // Below 26 gives 13 and 10.5, from 26 up to 30 gives 14 and 11.5, and from 30 up gives 15 and
    // 12.5; the edges 25.99 and 29.99 pin each boundary to the lower band.
    EXPECT_EQ(EmptyStateDetails::fontSizes(24), (Sizes{13, 10.5}));
    EXPECT_EQ(EmptyStateDetails::fontSizes(25.99), (Sizes{13, 10.5}));
    EXPECT_EQ(EmptyStateDetails::fontSizes(26), (Sizes{14, 11.5}));
    EXPECT_EQ(EmptyStateDetails::fontSizes(29.99), (Sizes{14, 11.5}));
    EXPECT_EQ(EmptyStateDetails::fontSizes(30), (Sizes{15, 12.5}));
    EXPECT_EQ(EmptyStateDetails::fontSizes(34), (Sizes{15, 12.5}));
    EXPECT_EQ(EmptyStateDetails::titleText(), QStringLiteral("No screenshot yet"));
    EXPECT_EQ(EmptyStateDetails::hintText(),
              QStringLiteral("Take a screenshot to see it here, then rename, edit, copy, save, or share it."));
}

TEST(IslandControls, HoverAndPressLooks)
{
    using Look = FocusWashRounded::Look;
    // The second argument true gives 0.10 whatever the first; the other two fields are set as soon
    // as either argument is true.
    EXPECT_EQ(FocusWashRounded::look(false, false), (Look{0, 0, 0}));
    EXPECT_EQ(FocusWashRounded::look(true, false), (Look{0.06, 6, 0.22}));
    EXPECT_EQ(FocusWashRounded::look(true, true), (Look{0.10, 6, 0.22}));
    EXPECT_EQ(FocusWashRounded::look(false, true), (Look{0.10, 6, 0.22}));

    // The glyph button grows to 1.03 when only the first argument is true and shrinks to 0.97 when
    // both are; the folder button moves less, to 1.02 and 0.98.
    EXPECT_EQ(ToolbarGlyphButton::glyphOpacity(false), 0.82);
    EXPECT_EQ(ToolbarGlyphButton::glyphOpacity(true), 0.94);
    EXPECT_EQ(ToolbarGlyphButton::scale(false, false), 1.0);
    EXPECT_EQ(ToolbarGlyphButton::scale(true, false), 1.03);
    EXPECT_EQ(ToolbarGlyphButton::scale(true, true), 0.97);
    EXPECT_EQ(FolderAccessButton::scale(true, false), 1.02);
    EXPECT_EQ(FolderAccessButton::scale(true, true), 0.98);
    EXPECT_EQ(FolderAccessButton::scale(false, false), 1.0);
}

TEST(GlassSurfaceModifier, AppearancesChangeColoursButNotMaterials)
{
    // Radius 24 in both; only the appearance tokens differ between the two.
    const GlassSurfaceModifier light(24, IslandThemeTokens::forAppearance(IslandAppearanceStyle::light, false));
    const GlassSurfaceModifier dark(24, IslandThemeTokens::forAppearance(IslandAppearanceStyle::dark, true));
    using Layer = NativeGlassMaterialLayer;
    // Two layers, the second at 0.56; both appearances must produce exactly these.
    const std::array<Layer, 2> layers{
        Layer{24, Layer::Material::hudWindow, Layer::BlendingMode::behindWindow, 1.0},
        Layer{24, Layer::Material::underWindowBackground, Layer::BlendingMode::behindWindow, 0.56}};
    EXPECT_EQ(light.materialLayers(), layers);
    EXPECT_EQ(dark.materialLayers(), layers);
    // The enums' integer values are pinned, so reordering or renumbering either enum fails here.
    EXPECT_EQ(int(Layer::Material::hudWindow), 13);
    EXPECT_EQ(int(Layer::Material::underWindowBackground), 21);
    EXPECT_EQ(int(Layer::BlendingMode::behindWindow), 0);
    // Where the desktop composites the body lets some of it through; elsewhere it is solid.
    EXPECT_LT(layers[0].fillColor(0, true).alphaF(), 1);
    EXPECT_EQ(layers[0].fillColor(1, false).alphaF(), 1);
    EXPECT_GT(layers[0].fillColor(0, false).lightness(), 200);
    EXPECT_LT(layers[0].fillColor(1, false).lightness(), 60);
    // A square body with a radius of 0: every layer and the outline agree.
    const GlassSurfaceModifier square(0, {});
    EXPECT_EQ(square.materialLayers()[1].cornerRadius, 0);
    // A point at (0.1, 0.1) lies in the corner a rounded shape would cut, so containment proves
    // the corners are square.
    EXPECT_EQ(square.shape(QRectF(0, 0, 10, 10), true).boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(square.shape(QRectF(0, 0, 10, 10), true).contains(QPointF(0.1, 0.1)));
}

TEST(IslandThemeTokens, APaletteChangeRunsFromTheOldToTheNew)
{
    const IslandThemeTokens light = IslandThemeTokens::forAppearance(IslandAppearanceStyle::light, false);
    const IslandThemeTokens dark = IslandThemeTokens::forAppearance(IslandAppearanceStyle::dark, false);
    // The ends return the old and new palettes exactly, so an animation settles on the real
    // tokens.
    EXPECT_EQ(IslandThemeTokens::blended(light, dark, 0), light);
    EXPECT_EQ(IslandThemeTokens::blended(light, dark, 1), dark);
    const IslandThemeTokens half = IslandThemeTokens::blended(light, dark, 0.5);
    EXPECT_NEAR(half.filenameOpacity, (light.filenameOpacity + dark.filenameOpacity) / 2, 1e-9);
    // Black text at 0.78 to white at 0.94: grey on the way, never see-through.
    EXPECT_NEAR(half.textPrimary.alphaF(), 0.86, 0.01);
    EXPECT_NEAR(half.textPrimary.redF(), 0.94 / (0.78 + 0.94), 0.01);
}

TEST(AnimationTiming, CurvesAndSpringsRunFromStartToRest)
{
    const AnimationTiming easeOut = AnimationTiming::easeOut(0.18);
    // Over 0.18 s the progress runs from 0 to exactly 1, and it is already past half at 0.09 s.
    EXPECT_EQ(easeOut.progress(0), 0);
    EXPECT_EQ(easeOut.progress(0.18), 1);
    EXPECT_GT(easeOut.progress(0.09), 0.5) << "fast out, slow in";
    // A spring reports a finite duration at which its progress is exactly 1, so an animation using
    // it can end on its rest value.
    const AnimationTiming spring = AnimationTiming::interpolatingSpring(1, 280, 30);
    EXPECT_GT(spring.duration(), 0.1);
    EXPECT_LT(spring.duration(), 1.0);
    EXPECT_EQ(spring.progress(spring.duration()), 1);
    EXPECT_NEAR(spring.progress(spring.duration() * 0.999), 1, 0.002);
    // Sampled every millisecond to find the highest progress before the duration ends.
    const AnimationTiming response = AnimationTiming::spring(0.25, 0.82);
    double peak = 0;
    for (double t = 0; t < response.duration(); t += 0.001)
        peak = std::max(peak, response.progress(t));
    EXPECT_GT(peak, 1.0) << "an underdamped spring overshoots a little";
    EXPECT_LT(peak, 1.05);
    // immediate is already at 1 at time 0, so nothing is animated.
    EXPECT_TRUE(AnimationTiming::immediate().isImmediate());
    EXPECT_EQ(AnimationTiming::immediate().progress(0), 1);
}

TEST(FileNameDisplay, OddCharactersShowOnOneVisibleLine)
{
    struct Row
    {
        QString name;
        QString shown;
    };
    // Line and tab controls become their visible symbols, C0 controls and DEL become theirs, NEL
    // becomes U+FFFD, bidirectional overrides and isolates are dropped, and a lone surrogate of
    // either kind becomes U+FFFD while a whole pair stays.
    const Row rows[] = {
        {QStringLiteral("Screen Shot.png"), QStringLiteral("Screen Shot.png")},
        {QStringLiteral("line\nbreak\t.png"), QStringLiteral("line\u240Abreak\u2409.png")},
        {QStringLiteral("bell\u0007\u007F.png"), QStringLiteral("bell\u2407\u2421.png")},
        {QStringLiteral("next\u0085line.png"), QStringLiteral("next\uFFFDline.png")},
        // An override that would show "exe.png" as "gnp.exe" is left out.
        {QStringLiteral("photo\u202Egnp.exe"), QStringLiteral("photognp.exe")},
        {QStringLiteral("\u2067isolated\u2069.png"), QStringLiteral("isolated.png")},
        {QStringLiteral("para\u2029graph"), QStringLiteral("para\u2424graph")},
        // Right-to-left letters themselves stay.
        {QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD.png"), QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD.png")},
        // A byte of the name that is no UTF-8 (Latin-1's é), kept as half a character.
        {QStringLiteral("caf") + QChar(char16_t(0xDCE9)) + QStringLiteral(" latin1.png"),
         QStringLiteral("caf\uFFFD latin1.png")},
        {QChar(char16_t(0xD83D)) + QStringLiteral(".png"), QStringLiteral("\uFFFD.png")},
        // A whole character beyond the first plane stays.
        {QStringLiteral("\U0001F600 party.png"), QStringLiteral("\U0001F600 party.png")},
    };
    // The name is streamed so a failure shows which row broke.
    for (const Row& row : rows)
        EXPECT_EQ(FileNameDisplay::singleLine(row.name), row.shown) << row.name.toStdString();
}

TEST(MetaRowModel, TextsForOneSeveralAndNoScreenshots)
{
    // With no inputs: the placeholder title, no tooltip, no time, and beginRename refuses.
    MetaRowModel model;
    EXPECT_EQ(model.titleText(), QStringLiteral("No screenshot yet"));
    EXPECT_TRUE(model.filenameTooltip().isEmpty());
    EXPECT_TRUE(model.timeText().isEmpty());
    EXPECT_FALSE(model.beginRename());

    const ScreenshotItem shot = item(QStringLiteral("/shots/Screen Shot.png"));
    // Inputs are the item, the number selected and a rename request token; one selected is
    // single-item mode.
    model.setInputs({shot, 1, 0});
    EXPECT_TRUE(model.isSingleItemMode());
    EXPECT_EQ(model.titleText(), QStringLiteral("Screen Shot.png"));
    EXPECT_EQ(model.filenameTooltip(), QStringLiteral("Screen Shot.png"));
    EXPECT_EQ(model.extensionLabel(), QStringLiteral(".png"));
    // The short time style without a date (and without seconds).
    EXPECT_EQ(model.timeText(QLocale(QLocale::English, QLocale::UnitedStates)),
              QLocale(QLocale::English, QLocale::UnitedStates)
                  .toString(shot.createdAt.toLocalTime().time(), QStringLiteral("h:mm AP")));
    EXPECT_FALSE(model.timeText(QLocale::c()).contains(QLatin1String(":07")));

    // With two selected the title counts them and renaming is refused, but the time stays.
    model.setInputs({shot, 2, 0});
    EXPECT_EQ(model.titleText(), QStringLiteral("2 selected"));
    EXPECT_TRUE(model.filenameTooltip().isEmpty());
    EXPECT_FALSE(model.beginRename());
    EXPECT_FALSE(model.timeText().isEmpty()) << "the selected item's time stays";

    // Items present, none selected: the first item's name, but nothing to rename.
    model.setInputs({shot, 0, 0});
    EXPECT_EQ(model.titleText(), QStringLiteral("Screen Shot.png"));
    EXPECT_TRUE(model.filenameTooltip().isEmpty());
    EXPECT_FALSE(model.beginRename());

    // A file without an extension gives an empty label, and an upper-case one is shown as written.
    model.setInputs({item(QStringLiteral("/shots/README")), 1, 0});
    EXPECT_TRUE(model.extensionLabel().isEmpty());
    model.setInputs({item(QStringLiteral("/shots/Shot.PNG")), 1, 0});
    EXPECT_EQ(model.extensionLabel(), QStringLiteral(".PNG"));
}

TEST(MetaRowModel, TheTypedNameLosesOneCopyOfTheFilesOwnExtension)
{
    struct Row
    {
        QString file;
        QString typed;
        QString handedOn;
    };
    // A typed extension matching the file's own, in any case, is removed once; others stay;
    // whitespace and line breaks are trimmed; blank text or the bare extension gives a null
    // string.
    const Row rows[] = {
        {QStringLiteral("/s/Shot.png"), QStringLiteral("Report.PNG"), QStringLiteral("Report")},
        {QStringLiteral("/s/Shot.png"), QStringLiteral("Report.jpg"), QStringLiteral("Report.jpg")},
        {QStringLiteral("/s/Shot.png"), QStringLiteral("  Report.png.png \n"), QStringLiteral("Report.png")},
        {QStringLiteral("/s/Shot.png"), QStringLiteral("   "), QString()},
        {QStringLiteral("/s/Shot.png"), QStringLiteral(".png"), QString()},
        {QStringLiteral("/s/README"), QStringLiteral("Notes.txt"), QStringLiteral("Notes.txt")},
        {QStringLiteral("/s/Shot.JPEG"), QStringLiteral("a.jpeg"), QStringLiteral("a")},
    };
    for (const Row& row : rows) {
        MetaRowModel model;
        model.setInputs({item(row.file), 1, 0});
        // ASSERT stops at once if renaming is refused, since the draft would otherwise be set on a
        // model that is not editing.
        ASSERT_TRUE(model.beginRename());
        model.setDraftName(row.typed);
        EXPECT_EQ(model.normalizedDraftName(), row.handedOn) << row.typed.toStdString();
    }
}

TEST(MetaRowModel, RenameBeginsCommitsCancelsAndEndsWithTheSelection)
{
    MetaRowModel model;
    const ScreenshotItem first = item(QStringLiteral("/s/Screen Shot.png"));
    const ScreenshotItem second = item(QStringLiteral("/s/Other"));
    // Token 0 on the first inputs counts as no request, so nothing changes.
    EXPECT_EQ(model.setInputs({first, 1, 0}), MetaRowModel::Change::none);

    // A new request token begins renaming with the name without its extension.
    EXPECT_EQ(model.setInputs({first, 1, 1}), MetaRowModel::Change::renameBegan);
    EXPECT_TRUE(model.showsRenameField());
    EXPECT_EQ(model.draftName(), QStringLiteral("Screen Shot"));

    // A refused name keeps the field and the text.
    model.setDraftName(QStringLiteral("   "));
    QList<QString> handed;
    // The refusing callback records what it is handed: blank text arrives normalised to a null
    // string, and the callback is still called.
    auto refuse = [&](const ScreenshotItem&, const QString& name) {
        handed.append(name);
        return false;
    };
    EXPECT_FALSE(model.commit(refuse));
    EXPECT_TRUE(model.showsRenameField());
    EXPECT_EQ(model.draftName(), QStringLiteral("   "));
    EXPECT_EQ(handed, QList<QString>{QString()});

    // Cancel, then begin again: from the file's name, not the typed text.
    model.cancel();
    EXPECT_FALSE(model.showsRenameField());
    EXPECT_TRUE(model.beginRename());
    EXPECT_EQ(model.draftName(), QStringLiteral("Screen Shot"));
    model.setDraftName(QStringLiteral("Report"));
    // An accepted commit ends editing and clears the draft.
    EXPECT_TRUE(model.commit([](const ScreenshotItem&, const QString&) { return true; }));
    EXPECT_FALSE(model.isEditing());
    EXPECT_TRUE(model.draftName().isEmpty());

    // Another selected item closes the field and drops the typed text.
    model.beginRename();
    model.setDraftName(QStringLiteral("typed"));
    // A different item with the same token 1 ends the rename; an unchanged token begins nothing.
    EXPECT_EQ(model.setInputs({second, 1, 1}), MetaRowModel::Change::renameEnded);
    EXPECT_FALSE(model.isEditing());
    EXPECT_TRUE(model.draftName().isEmpty());

    // A second selected item closes it as well; a request while two are selected is ignored.
    model.beginRename();
    EXPECT_EQ(model.draftName(), QStringLiteral("Other"));
    // Two selected ends the rename, and the new token 2 is ignored because only one item can be
    // renamed.
    EXPECT_EQ(model.setInputs({second, 2, 1}), MetaRowModel::Change::renameEnded);
    EXPECT_EQ(model.setInputs({second, 2, 2}), MetaRowModel::Change::none);
    EXPECT_FALSE(model.isEditing());
}

TEST(IslandItemDrag, TheDraggedItemLeadsTheSelectionItBelongsTo)
{
    const ScreenshotItem a = item(QStringLiteral("/s/a.png")), b = item(QStringLiteral("/s/b.png")),
                         c = item(QStringLiteral("/s/c.png")), d = item(QStringLiteral("/s/d.png"));
    // Maps items to their paths so orders can be compared as plain lists.
    auto paths = [](const QList<ScreenshotItem>& items) {
        QStringList list;
        for (const ScreenshotItem& one : items)
            list.append(one.fileURL);
        return list;
    };
    const QSet<QUuid> three{a.id, b.id, c.id};
    // The dragged item leads, followed by the rest of the selection in list order: b, then a and
    // c.
    EXPECT_EQ(paths(IslandItemDrag::itemsToDrag(b, three, {a, b, c})),
              (QStringList{QStringLiteral("/s/b.png"), QStringLiteral("/s/a.png"), QStringLiteral("/s/c.png")}));
    // An item outside the selection is dragged alone.
    EXPECT_EQ(paths(IslandItemDrag::itemsToDrag(d, three, {a, b, c})), QStringList{QStringLiteral("/s/d.png")});
    EXPECT_EQ(paths(IslandItemDrag::itemsToDrag(a, {a.id}, {a})), QStringList{QStringLiteral("/s/a.png")});
}

namespace {

// What the folder-access card must keep wherever it is shown: title and button whole, the whole
// explanation on at most three lines, type of 9 points and spacing of 3 at the least.
void expectWholeCard(const FolderAccessRecoveryView::Layout& layout, const QSizeF& available)
{
    using View = FolderAccessRecoveryView;
    // Only the vertical bounds are checked; the button must also lie inside the card.
    EXPECT_GE(layout.card.top(), 0);
    EXPECT_LE(layout.card.bottom(), available.height());
    EXPECT_TRUE(layout.card.contains(layout.button));
    // The lines are recomputed from the layout's width and font size and must match its count;
    // joined with spaces they must give the whole explanation, so no word is lost.
    const QStringList lines = View::explanationLines(layout.explanation.width(), layout.explanationFontSize);
    EXPECT_EQ(layout.explanationLines, lines.size());
    EXPECT_GE(lines.size(), 1);
    EXPECT_LE(lines.size(), View::maximumExplanationLines);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), View::explanationText());
    // The title, measured at DemiBold and its chosen size, must fit its rectangle on one line.
    EXPECT_LE(
        QFontMetricsF(IslandFont::system(layout.titleFontSize, QFont::DemiBold)).horizontalAdvance(View::titleText()),
        layout.title.width());
    EXPECT_LE(layout.button.width(), layout.explanation.width());
    // Every font size and every spacing must stay at or above the view's floors.
    for (const qreal size :
         {layout.titleFontSize, layout.explanationFontSize, layout.buttonFontSize, layout.pathFontSize})
        EXPECT_GE(size, View::smallestFontSize);
    for (const qreal spacing : {layout.spacing, layout.horizontalInset, layout.verticalInset})
        EXPECT_GE(spacing, View::smallestSpacing);
    // The glyph gives way before the path.
    EXPECT_TRUE(!layout.showsGlyph || layout.showsPath);
}

} // namespace

TEST(FolderAccessRecoveryView, KeepsTitleReasonAndButtonAtEverySize)
{
    // A long path forces the card to shorten or drop the path line.
    const QString path = QStringLiteral("/home/someone/Pictures/Screenshots/a folder with a long name/2026/December");
    for (const IslandSize size : allCases<IslandSize>()) {
        SCOPED_TRACE(toRawValue(size).toStdString());
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        // The available size is exactly the folder-access area of each size's preview, as the
        // island gives it.
        const QSizeF available =
            MainPreviewLook::folderAccessRect(IslandRootLayout::compute(metrics, panelSide(size), true).preview).size();
        const auto layout = FolderAccessRecoveryView::layoutFor(available, path);
        expectWholeCard(layout, available);
        // Every island size has room for the path.
        EXPECT_TRUE(layout.showsPath);
    }
    // Squeezed further, the card still keeps its essentials; the glyph goes first, then the path.
    bool glyphGone = false;
    bool pathGone = false;
    // Width stays 184 while height falls from 200 to 80 in steps of 4; once the glyph or the path
    // is gone it must stay gone at every smaller height.
    for (qreal height = 200; height >= 80; height -= 4) {
        SCOPED_TRACE(height);
        const QSizeF available(184, height);
        const auto layout = FolderAccessRecoveryView::layoutFor(available, path);
        expectWholeCard(layout, available);
        EXPECT_TRUE(!glyphGone || !layout.showsGlyph);
        EXPECT_TRUE(!pathGone || !layout.showsPath);
        glyphGone = !layout.showsGlyph;
        pathGone = !layout.showsPath;
    }
    // By 80 points the path has had to go.
    EXPECT_TRUE(pathGone);
    // Without a path there is no path line.
    EXPECT_FALSE(FolderAccessRecoveryView::layoutFor(QSizeF(300, 300), QString()).showsPath);
}
