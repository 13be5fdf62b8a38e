/*
 * Checks the editor's geometry: half-open rectangle containment and rounding, fitting an image and
 * its background into a canvas, mapping and normalising between frames, how far each tool may
 * reach past the image, and the hit rectangles, hit tests and resize handles of annotations.
 * Annotations hold normalised points, so every case converts through imageRect, where x scales by
 * 1000 and y by 500. The last test goes through EditorState to check that its stacking order and
 * background settings feed the same geometry.
 */
#include "Editor/Geometry/AnnotationGeometry.h"
#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "EditorTestContext.h"

#include <gtest/gtest.h>

namespace {

// Tolerance for normalised values; rectangles use the looser 1e-6 in expectRect.
constexpr double tolerance = 1e-9;

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// Sets only tool, endpoints and width; every other field keeps EditorAnnotation's default,
// including its id.
EditorAnnotation annotation(EditorTool tool, QPointF start, QPointF end, double lineWidth = 5)
{
    EditorAnnotation result;
    result.tool = tool;
    result.start = start;
    result.end = end;
    result.lineWidth = lineWidth;
    return result;
}

// The image fills (0, 0, 1000, 500) of the canvas: a normalised point is (x / 1000, y / 500).
const QRectF imageRect(0, 0, 1000, 500);

} // namespace

TEST(RectGeometry, RightAndBottomEdgesAreOutside)
{
    const QRectF rect(10, 10, 20, 20);
    EXPECT_TRUE(RectGeometry::contains(rect, QPointF(10, 10)));
    EXPECT_TRUE(RectGeometry::contains(rect, QPointF(29.999, 29.999)));
    EXPECT_FALSE(RectGeometry::contains(rect, QPointF(30, 20)));
    EXPECT_FALSE(RectGeometry::contains(rect, QPointF(20, 30)));
    // A zero-width rectangle contains no point at all.
    EXPECT_FALSE(RectGeometry::contains(QRectF(5, 5, 0, 10), QPointF(5, 6)));
    // A rectangle of negative size is read in standard form.
    EXPECT_TRUE(RectGeometry::contains(QRectF(30, 30, -20, -20), QPointF(15, 15)));
    // The smallest whole-number rectangle covering the input: left 0.4 floors to 0, top 1.6 to 1,
    // right 10.6 ceils to 11 and bottom 3.8 to 4, giving width 11 and height 3.
    expectRect(RectGeometry::integral(QRectF(0.4, 1.6, 10.2, 2.2)), QRectF(0, 1, 11, 3));
    // Grows 4 on each side horizontally and 2 vertically: x 10 − 4 = 6, width 5 + 8 = 13, y 8,
    // height 9.
    expectRect(RectGeometry::grownBy(QRectF(10, 10, 5, 5), 4, 2), QRectF(6, 8, 13, 9));
    // An inset larger than half the size collapses to the centre, 12.5, with zero size rather than
    // a negative one.
    expectRect(RectGeometry::insetBy(QRectF(10, 10, 5, 5), 3, 1), QRectF(12.5, 12.5, 0, 0));
}

// Without background the image is scaled to fit and centred, as 1000×500 into 800×800 at 0.8 gives
// 800×400 at y 200; with it, the background is the image rect grown by the margin, as (112, 56,
// 1000, 500) grown by 44 gives (68, 12, 1088, 588), and in the small-margin case 100×100 centres
// at 20 in 140 and grows by 8 to (12, 12, 116, 116).
TEST(CanvasLayout, FitsTheImageAndItsStage)
{
    const struct
    {
        const char* name;
        QSizeF imageSize;
        QRectF canvas;
        bool background;
        double padding;
        QRectF backgroundRect;
        QRectF imageRect;
    } cases[] = {
        {"background off", {1000, 500}, {0, 0, 800, 800}, false, 44, {0, 0, 800, 800}, {0, 200, 800, 400}},
        {"background on", {1000, 500}, {0, 0, 1224, 612}, true, 44, {68, 12, 1088, 588}, {112, 56, 1000, 500}},
        // A margin below 8 is laid out as 8.
        {"small margin", {100, 100}, {0, 0, 140, 140}, true, 3, {12, 12, 116, 116}, {20, 20, 100, 100}},
        {"scaled up", {100, 50}, {0, 0, 400, 400}, false, 44, {0, 0, 400, 400}, {0, 100, 400, 200}},
        {"empty image", {0, 0}, {5, 5, 300, 200}, false, 44, {5, 5, 300, 200}, {5, 5, 300, 200}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const PreviewLayoutRects layout =
            CanvasLayout::previewLayoutRects(test.imageSize, test.canvas, test.background, test.padding);
        expectRect(layout.backgroundRect, test.backgroundRect);
        expectRect(layout.imageRect, test.imageRect);
    }
}

TEST(CanvasLayout, MapsRectanglesBetweenFrames)
{
    // The frames scale x by 2 and y by 0.5: x 100 + 10·2 = 120, y 10·0.5 = 5, size 40×10.
    expectRect(CanvasLayout::mappedRect(QRectF(10, 10, 20, 20), QRectF(0, 0, 100, 100), QRectF(100, 0, 200, 50)),
               QRectF(120, 5, 40, 10));
    // A zero-width source frame cannot be scaled from, so the whole destination comes back.
    expectRect(CanvasLayout::mappedRect(QRectF(10, 10, 20, 20), QRectF(0, 0, 0, 100), QRectF(1, 2, 3, 4)),
               QRectF(1, 2, 3, 4));
    EXPECT_EQ(CanvasLayout::normalizedPoint(QPointF(250, 125), imageRect), QPointF(0.25, 0.25));
    // A zero-width frame normalises any point to the origin.
    EXPECT_EQ(CanvasLayout::normalizedPoint(QPointF(250, 125), QRectF(0, 0, 0, 10)), QPointF(0, 0));
}

TEST(AnnotationGeometry, ToolsReachIntoTheMarginOnlyWhereAllowed)
{
    const QSizeF image(1000, 500);
    const struct
    {
        EditorTool tool;
        bool background;
        QRectF expected;
    } cases[] = {
        {EditorTool::line, false, imageRect},
        {EditorTool::line, true, {-46, -46, 1092, 592}},
        {EditorTool::arrow, true, {-46, -46, 1092, 592}},
        {EditorTool::text, true, {-46, -46, 1092, 592}},
        {EditorTool::rectangle, true, imageRect},
        {EditorTool::pen, true, imageRect},
        {EditorTool::crop, true, imageRect},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(toRawValue(test.tool).toStdString() + (test.background ? " on" : " off"));
        // Only line, arrow and text reach past the image, and only with the background on: 46 past
        // each edge with padding 44, so 1000×500 becomes 1092×592 from (−46, −46); rectangle, pen
        // and crop stay on the image.
        expectRect(AnnotationGeometry::interactionRect(test.tool, imageRect, test.background, 44, image),
                   test.expected);
    }
    // x may reach from -0.046 to 1.046 on an image 1000 points wide.
    const QRectF wide = AnnotationGeometry::interactionRect(EditorTool::line, imageRect, true, 44, image);
    EXPECT_NEAR(CanvasLayout::normalizedPoint(wide.topLeft(), imageRect).x(), -0.046, tolerance);
    // An unreadable image keeps every tool on it.
    expectRect(AnnotationGeometry::interactionRect(EditorTool::line, imageRect, true, 44, std::nullopt), imageRect);
}

// The line from (500, 200) to (100, 100) has box (100, 100, 400, 100), grown by 10 to (90, 90,
// 420, 120); rectangle and crop boxes grow by 4; a one-point pen grows its empty box at (100, 100)
// by 10.
TEST(AnnotationGeometry, HitRectanglesGrowByKind)
{
    const struct
    {
        const char* name;
        EditorAnnotation annotation;
        QRectF expected;
    } cases[] = {
        {"line", annotation(EditorTool::line, {0.5, 0.4}, {0.1, 0.2}), {90, 90, 420, 120}},
        {"rectangle", annotation(EditorTool::rectangle, {0.1, 0.2}, {0.5, 0.4}), {96, 96, 408, 108}},
        {"crop", annotation(EditorTool::crop, {0.1, 0.2}, {0.5, 0.4}), {96, 96, 408, 108}},
        {"one-point pen", annotation(EditorTool::pen, {0.1, 0.2}, {0.1, 0.2}), {90, 90, 20, 20}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        expectRect(AnnotationGeometry::hitRect(test.annotation, imageRect, QSizeF()), test.expected);
    }
    EditorAnnotation stroke = annotation(EditorTool::pen, {0, 0}, {0, 0});
    stroke.points = QList<QPointF>{{0.1, 0.2}, {0.1, 0.6}};
    // A vertical stroke's box is at least one point wide before it grows.
    expectRect(AnnotationGeometry::hitRect(stroke, imageRect, QSizeF()), QRectF(90, 90, 21, 220));
    const EditorAnnotation text = annotation(EditorTool::text, {0.1, 0.2}, {0.3, 0.2});
    // Text uses its measured size at its start, (100, 100, 200, 40), grown by 4.
    expectRect(AnnotationGeometry::hitRect(text, imageRect, QSizeF(200, 40)), QRectF(96, 96, 208, 48));
}

// Width 2 gives tolerance 6, so 6 above the line hits and 6.5 misses, and width 10 gives 12;
// distance is to the segment, so 7 past the end at x 500 misses, and a zero-length arrow at (100,
// 100) hits (104, 103) at distance 5.
TEST(AnnotationGeometry, PointsHitWhatTheyTouch)
{
    EditorAnnotation stroke = annotation(EditorTool::pen, {0, 0}, {0, 0}, 2);
    stroke.points = QList<QPointF>{{0.1, 0.2}, {0.3, 0.2}, {0.3, 0.6}};
    EditorAnnotation dot = annotation(EditorTool::pen, {0, 0}, {0, 0}, 2);
    dot.points = QList<QPointF>{{0.5, 0.5}};
    EditorAnnotation empty = annotation(EditorTool::pen, {0.5, 0.5}, {0.5, 0.5}, 2);
    empty.points = QList<QPointF>();

    const struct
    {
        const char* name;
        EditorAnnotation annotation;
        QPointF point;
        bool hits;
    } cases[] = {
        // A horizontal line at y = 100: tolerance max(width + 2, 6).
        {"line width 2, 6 above", annotation(EditorTool::line, {0.1, 0.2}, {0.5, 0.2}, 2), {300, 94}, true},
        {"line width 2, 6.5 above", annotation(EditorTool::line, {0.1, 0.2}, {0.5, 0.2}, 2), {300, 93.5}, false},
        {"line width 10, 12 away", annotation(EditorTool::line, {0.1, 0.2}, {0.5, 0.2}, 10), {300, 112}, true},
        {"line beyond its end", annotation(EditorTool::line, {0.1, 0.2}, {0.5, 0.2}, 2), {507, 100}, false},
        {"zero-length line", annotation(EditorTool::arrow, {0.1, 0.2}, {0.1, 0.2}, 2), {104, 103}, true},
        {"inside an unfilled rectangle", annotation(EditorTool::rectangle, {0.1, 0.2}, {0.5, 0.6}), {300, 200}, true},
        {"rectangle's right edge", annotation(EditorTool::rectangle, {0.1, 0.2}, {0.5, 0.6}), {500, 200}, false},
        {"inside an ellipse", annotation(EditorTool::ellipse, {0.1, 0.2}, {0.5, 0.6}), {300, 200}, true},
        {"ellipse's corner", annotation(EditorTool::ellipse, {0.1, 0.2}, {0.5, 0.6}), {110, 105}, false},
        {"flat ellipse", annotation(EditorTool::ellipse, {0.1, 0.2}, {0.5, 0.2}), {300, 100}, false},
        {"stroke's second segment", stroke, {303, 200}, true},
        {"stroke's open corner", stroke, {200, 200}, false},
        {"one-point stroke", dot, {504, 250}, true},
        {"empty stroke", empty, {500, 250}, false},
    };
    // Rectangles hit on their half-open interior even unfilled, so x 500 misses; an ellipse misses
    // a point in its box's corner and a zero-height one misses even on its centre; the stroke
    // (100, 100), (300, 100), (300, 300) hits 3 from its second segment but not (200, 200), 100
    // from both; one point hits within 4, and no points never hit.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(AnnotationGeometry::pointHits(test.point, test.annotation, imageRect, QSizeF()), test.hits);
    }
    const EditorAnnotation text = annotation(EditorTool::text, {0.1, 0.2}, {0.3, 0.2});
    // The grown text box (96, 96, 208, 48) ends at x 304, which lies outside, while (97, 97) is
    // inside its margin.
    EXPECT_TRUE(AnnotationGeometry::pointHits({97, 97}, text, imageRect, QSizeF(200, 40)));
    EXPECT_FALSE(AnnotationGeometry::pointHits({304, 97}, text, imageRect, QSizeF(200, 40)));
}

// The rectangle's corner (500, 300) plus 4 puts its handle at (504, 304); a point 9 off on each
// axis is in its square, 10 off horizontally is not. The line's ends are 10 apart, so (105, 100)
// lies in both squares, while (119, 100) is near only the end.
TEST(AnnotationGeometry, OnlyThePrimarySelectionHasHandles)
{
    const EditorAnnotation rect = annotation(EditorTool::rectangle, {0.1, 0.2}, {0.5, 0.6});
    const EditorAnnotation line = annotation(EditorTool::line, {0.1, 0.2}, {0.11, 0.2});
    const EditorAnnotation text = annotation(EditorTool::text, {0.1, 0.2}, {0.3, 0.2});
    EditorAnnotation stroke = annotation(EditorTool::pen, {0.1, 0.2}, {0.5, 0.6});
    stroke.points = QList<QPointF>{{0.1, 0.2}, {0.5, 0.6}};
    const QSizeF textBox(200, 40);

    const struct
    {
        const char* name;
        EditorAnnotation annotation;
        QPointF point;
        std::optional<AnnotationResizeHandle> handle;
    } cases[] = {
        // The rectangle's handle sits on its outline's corner, 4 outside the shape.
        {"rectangle corner", rect, {504 + 9, 304 - 9}, AnnotationResizeHandle::defaultHandle},
        {"rectangle far corner", rect, {504 + 10, 304}, std::nullopt},
        // The two ends' squares overlap: the start wins.
        {"overlapping line ends", line, {105, 100}, AnnotationResizeHandle::lineStart},
        {"line end", line, {119, 100}, AnnotationResizeHandle::lineEnd},
        {"stroke", stroke, {100, 100}, std::nullopt},
        // Text handles sit on the measured box, not on the grown hit rectangle.
        {"text top left", text, {100, 100}, AnnotationResizeHandle::textTopLeading},
        {"text top right", text, {300, 100}, AnnotationResizeHandle::textTopTrailing},
        {"text bottom left", text, {100, 140}, AnnotationResizeHandle::textBottomLeading},
        {"text bottom right", text, {300, 140}, AnnotationResizeHandle::textBottomTrailing},
        {"text inside", text, {200, 120}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(
            AnnotationGeometry::resizeHandleTarget(test.point, test.annotation, imageRect, test.annotation.id, textBox),
            test.handle);
        // A second selected annotation, not the primary, reports none.
        EXPECT_EQ(AnnotationGeometry::resizeHandleTarget(test.point, test.annotation, imageRect, QUuid::createUuid(),
                                                         textBox),
                  std::nullopt);
    }
}

// The ellipse (200, 100) to (800, 400) is stacked after the rectangle (100, 50) to (600, 300):
// (300, 150) lies in both and picks the ellipse, (110, 60) lies only in the rectangle, and (950,
// 20) in neither.
TEST(EditorStateGeometry, TheLaterOfTwoOverlappingAnnotationsWins)
{
    EditorTestContext context;
    const QString screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(1000, 500));
    const auto state = context.makeState(screenshot);
    const EditorAnnotation below = annotation(EditorTool::rectangle, {0.1, 0.1}, {0.6, 0.6});
    const EditorAnnotation above = annotation(EditorTool::ellipse, {0.2, 0.2}, {0.8, 0.8});
    state->setAnnotations({below, above});
    EXPECT_EQ(state->topmostAnnotation({300, 150}, imageRect)->id, above.id);
    EXPECT_EQ(state->topmostAnnotation({110, 60}, imageRect)->id, below.id);
    EXPECT_FALSE(state->topmostAnnotation({950, 20}, imageRect));

    // With the background on, lines reach 46 points past a 1000-point image's edges.
    state->setBackgroundEnabled(true);
    state->setCanvasPadding(44);
    // The state passes its background flag and padding through, so the result matches the direct
    // call's 46-point reach and shrinks back to the image once the background is off.
    expectRect(state->annotationInteractionRect(EditorTool::line, imageRect), QRectF(-46, -46, 1092, 592));
    state->setBackgroundEnabled(false);
    expectRect(state->annotationInteractionRect(EditorTool::line, imageRect), imageRect);
}
