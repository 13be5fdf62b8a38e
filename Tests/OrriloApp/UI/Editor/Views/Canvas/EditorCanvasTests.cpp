/*
 * Tests the editor canvas: how it lays the image out with padding, zoom and pan, and how it reads
 * the screenshot file again when it changes. They also count how often its stage and selection
 * marks are drawn, check where hints, handles and text boxes go, and check how drags draw, move
 * and resize shapes. Most tests work through EditorViewFixture: they change its state, settle,
 * then read the canvas's geometry, counters or grabbed pixels. A few call the painters directly
 * with a CanvasPaintContext and an image rect, with no window needed. Renders saved with
 * saveRender record the look in light and dark appearance.
 */
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Rendering/AnnotationPainter.h"
#include "Editor/Rendering/AnnotationTextBox.h"
#include "Editor/State/EditorState.h"
#include "EditorViewFixture.h"
#include "ImageKinds.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/Canvas/PlacementHintPainter.h"
#include "UI/Editor/Views/Canvas/SelectionOverlayPainter.h"
#include "UI/Editor/Views/EditorHintLine.h"
#include "UI/Editor/Views/EditorRootView.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares position and size separately, each within a hundredth of a point by default, so layouts
// computed in floating point pass.
void expectRectNear(const QRectF& actual, const QRectF& expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// An annotation drawn alone on white, on a canvas where the image fills 200 x 100 points.
QImage drawnAlone(const EditorAnnotation& annotation, double opacity = 1.0)
{
    // The image rect covers the whole picture, so a normalized point maps to its fraction of 200 x
    // 100: 0.5, 0.5 falls at pixel 100, 50.
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setOpacity(opacity);
    // Only the image size and the accent are set; every other field of the context keeps its
    // default.
    CanvasPaintContext context;
    context.imageSize = QSizeF(200, 100);
    context.accent = QColor(0, 122, 255);
    AnnotationPainter::draw(painter, annotation, context.target(QRectF(0, 0, 200, 100)));
    return image;
}

// The box of the pixels that are not white.
QRect inkedBounds(const QImage& image)
{
    // Any pixel not exactly white counts, antialiased edges included. The union starts from an
    // empty rect and grows one pixel at a time.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

void moveMouse(QWidget* widget, const QPointF& position)
{
    // The event carries no button and is sent directly, so the canvas has handled it before the
    // call returns.
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void leaveWidget(QWidget* widget)
{
    // A bare Leave event is what the hover tests use to make the canvas drop the hover point and
    // cursor.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

} // namespace

// The window opens at 1080 x 760: the canvas is 1056 points wide and 692 high less the hint line
// below it (12 padding, a 34-point toolbar and 10 points between them), and a 1440 x 900
// screenshot fits 1056 x 660 in its middle.
TEST(EditorCanvas, LaysTheImageOutFittedPaddedZoomedAndPanned)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    ASSERT_EQ(fixture.canvas()->width(), 1056);
    const double h = fixture.canvas()->height();
    // The hint line's height comes off the 692 points. Every expected rect below is therefore
    // built from h rather than from a fixed height.
    ASSERT_EQ(h, 692 - fixture.root()->hintLine()->height());
    struct Case
    {
        const char* name;
        bool background;
        double padding;
        double zoom;
        QSizeF offset;
        QRectF image;
        QRectF stage;
    };
    // With the background on, the stage is fitted into the canvas inset by 12: the composed size
    // (1440 + 2p) x (900 + 2p) scaled by s = min(1032 / composed width, (h - 24) / composed height).
    const auto staged = [&](double p) {
        // For p = 44 the composed size is 1528 x 988 and the width term is 1032 / 1528 ≈ 0.675.
        // The height term wins only where h - 24 is below 0.675 × 988 ≈ 667.
        const double s = std::min(1032.0 / (1440 + 2 * p), (h - 24) / (900 + 2 * p));
        // The stage is centred across the 1032 inset width and about the canvas's mid-height. The
        // image sits p × s inside it, at 1440 x 900 scaled by s.
        const QRectF stage(12 + (1032 - (1440 + 2 * p) * s) / 2, h / 2 - (900 + 2 * p) * s / 2, (1440 + 2 * p) * s,
                           (900 + 2 * p) * s);
        return std::pair{QRectF(stage.left() + p * s, stage.top() + p * s, 1440 * s, 900 * s), stage};
    };
    const auto [image44, stage44] = staged(44);
    const auto [image8, stage8] = staged(8);
    // Fitted at zoom 1: 1440 x 900 times 1056 / 1440 gives 1056 x 660, centred vertically in h.
    const QRectF fitted(0, (h - 660) / 2, 1056, 660);
    // At zoom 2 the image is 2112 x 1320. Centred, its left would be -528, but the x pan of 1000
    // is held to half the 1056 growth (528), which brings the left to 0. The y pan of -5 lies
    // within its limit of 330 and lifts the top by 5. Zoom 9 lays out as zoom 4: 4224 wide, left
    // at 528 - 2112 = -1584.
    const Case cases[] = {
        {"background off", false, 44, 1, {0, 0}, fitted, fitted},
        {"zoom 1 ignores a stored pan", false, 44, 1, {30, 30}, fitted, fitted},
        {"zoom 2, the pan held to half the growth",
         false,
         44,
         2,
         {1000, -5},
         {0, h / 2 - 660 - 5, 2112, 1320},
         {0, h / 2 - 660 - 5, 2112, 1320}},
        {"zoom above 4 is held to 4",
         false,
         44,
         9,
         {0, 0},
         {-1584, h / 2 - 1320, 4224, 2640},
         {-1584, h / 2 - 1320, 4224, 2640}},
        {"background on", true, 44, 1, {0, 0}, image44, stage44},
        {"a padding below 8 counts as 8", true, 3, 1, {0, 0}, image8, stage8},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case sets every input itself, so no value is carried over from the case before.
        state.setBackgroundAutoStyleEnabled(false);
        state.setBackgroundEnabled(testCase.background);
        state.setCanvasPadding(testCase.padding);
        state.setCanvasZoomValue(testCase.zoom);
        state.setCanvasZoomOffset(testCase.offset);
        // Settling lets the canvas lay out again after the changes, before its geometry is read.
        fixture.settle();
        const EditorCanvasView::Geometry& geometry = fixture.canvas()->canvasGeometry();
        expectRectNear(geometry.imageRect, testCase.image);
        expectRectNear(geometry.zoomedBaseRect, testCase.stage);
        // The layout values the editor's monitors read.
        EXPECT_EQ(state.latestCanvasImageRect(), geometry.imageRect);
        EXPECT_EQ(state.canvasPanBaseSize(), geometry.baseRect.size());
    }
}

TEST(EditorCanvas, AnUnreadableFileLaysOutTheLargestCentredSquareWithoutAnImage)
{
    EditorViewFixture fixture;
    // writeFile puts text bytes under a .png name, so the file cannot be decoded as an image.
    fixture.openWindow(writeFile(fixture.context.screenshotFolder() + QStringLiteral("/Broken.png"), "not an image"));
    EditorState& state = fixture.state();
    // The largest square the canvas holds, in its middle.
    const double side = fixture.canvas()->height();
    // The canvas is 1056 wide and less high, so the square's side is the canvas height, centred
    // across.
    expectRectNear(fixture.canvas()->canvasGeometry().imageRect, QRectF((1056 - side) / 2, 0, side, side));
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.5, 0.5}, Qt::red, 6);
    state.setAnnotations({box});
    state.setSelectedAnnotationIDs({box.id});
    state.setSelectedAnnotationID(box.id);
    const QImage image = fixture.grab();
    saveRender(fixture.grab(2), QStringLiteral("editor-unreadable-light"));
    // The annotation and its handle sit in the square; the canvas shows its base, no image.
    EXPECT_TRUE(colorNear(image.pixelColor(fixture.windowPoint({0.3, 0.1}).toPoint()), Qt::red, 30));
    const QPointF middle = fixture.windowPoint({0.75, 0.75});
    // At the image's lower right, the pixel is darker than the window colour: the canvas's base
    // shows there, not a white image.
    EXPECT_LT(qGray(image.pixelColor(middle.toPoint()).rgb()),
              qGray(fixture.window->palette().color(QPalette::Window).rgb()));
    // No screenshot was scaled, since none was decoded.
    EXPECT_EQ(fixture.canvas()->stageRenderer().scaleCount(), 0);
    {
        DarkAppearance dark(true);
        saveRender(fixture.grab(2), QStringLiteral("editor-unreadable-dark"));
    }
}

TEST(EditorCanvas, EachRedrawShowsTheFileAsItIsNowAndDecodesOnlyAChangedOne)
{
    QImage blue(800, 500, QImage::Format_RGB32);
    blue.fill(QColor(30, 60, 200));
    EditorViewFixture fixture(blue);
    const QPointF centre = fixture.windowPoint({0.5, 0.5});
    EXPECT_TRUE(colorNear(fixture.grab().pixelColor(centre.toPoint()), QColor(30, 60, 200), 3));

    // Redraws of an unchanged file draw the stage they have.
    const int renders = fixture.canvas()->stageRenderer().renderCount();
    for (int redraw = 0; redraw < 3; ++redraw)
        fixture.canvas()->repaint();
    EXPECT_EQ(fixture.canvas()->stageRenderer().renderCount(), renders);

    // The file changes behind the editor's back: the next redraw shows it, with no change of state.
    QImage orange(800, 500, QImage::Format_RGB32);
    orange.fill(QColor(240, 140, 20));
    QTest::qWait(20);
    saveImage(orange, fixture.screenshotPath);
    fixture.canvas()->repaint();
    EXPECT_TRUE(colorNear(fixture.grab().pixelColor(centre.toPoint()), QColor(240, 140, 20), 3));
}

// The screenshot moved away shows the empty stage; moved back, it shows again at the next redraw,
// whatever the pointer does.
TEST(EditorCanvas, AScreenshotThatComesBackShowsAtTheNextRedraw)
{
    QImage green(800, 500, QImage::Format_RGB32);
    green.fill(QColor(40, 170, 90));
    EditorViewFixture fixture(green);
    const QString away = fixture.screenshotPath + QStringLiteral(".away");
    const QPointF centre = fixture.windowPoint({0.5, 0.5});
    // Samples the pixel at the image's middle and accepts it within 3 per channel of the
    // screenshot's green.
    const auto showsScreenshot = [&] {
        return colorNear(fixture.grab().pixelColor(centre.toPoint()), QColor(40, 170, 90), 3);
    };
    ASSERT_TRUE(showsScreenshot());

    for (const bool hovering : {false, true}) {
        SCOPED_TRACE(hovering ? "pointer moving over the canvas" : "plain redraw");
        // With the file moved away, the grab after the move redraws a canvas that has no file to
        // read.
        ASSERT_TRUE(QFile::rename(fixture.screenshotPath, away));
        moveMouse(fixture.canvas(), QPointF(100, 100));
        EXPECT_FALSE(showsScreenshot());

        ASSERT_TRUE(QFile::rename(away, fixture.screenshotPath));
        // Two ways of asking for a redraw, a pointer move or a plain update; the grab in
        // showsScreenshot then paints.
        if (hovering)
            moveMouse(fixture.canvas(), QPointF(120, 110));
        else
            fixture.canvas()->update();
        EXPECT_TRUE(showsScreenshot());
        // Leaving clears the hover, so the next round starts with no pointer over the canvas.
        leaveWidget(fixture.canvas());
    }
    saveRender(fixture.grab(2), QStringLiteral("editor-screenshot-back-light"));
    DarkAppearance dark(true);
    saveRender(fixture.grab(2), QStringLiteral("editor-screenshot-back-dark"));
}

// Every kind of image file shows on the canvas as its full decode does, and the editor decodes it
// whole.
TEST(EditorCanvas, ShowsEveryKindOfImageAsItself)
{
    EditorViewFixture fixture;
    const QString folder = fixture.context.environment().path(QStringLiteral("kinds"));
    const QList<ImageKinds::Kind> kinds = ImageKinds::write(folder, QSize(1440, 900));
    // ImageKinds must write 15 files. A different count fails here, before any comparison.
    ASSERT_EQ(kinds.size(), 15);
    for (int index = 0; index < kinds.size(); ++index) {
        const ImageKinds::Kind& kind = kinds.at(index);
        SCOPED_TRACE(kind.name.toStdString());
        fixture.openWindow(kind.path);
        const std::optional<LoadedImage> decoded = fixture.state().screenshotImage();
        ASSERT_TRUE(decoded.has_value());
        EXPECT_LT(ImageKinds::meanChannelDifference(decoded->image, ImageKinds::fullDecode(kind.path)),
                  ImageKinds::tolerance);
        // The canvas's picture of this kind is compared with its picture of a reference file
        // written from the same image. They must agree within the tolerance, so the kind shows as
        // that reference does.
        const QImage shown = fixture.grab();
        fixture.openWindow(
            ImageKinds::writeReference(kind.path, folder + QStringLiteral("/reference-%1.png").arg(index)));
        EXPECT_LT(ImageKinds::meanChannelDifference(shown, fixture.grab()), ImageKinds::tolerance);
    }
}

TEST(EditorCanvas, TheStageIsDrawnOnceWhileAnnotationsChangeAndTheScreenshotScaledOnce)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    // The first grab draws the stage and scales the screenshot. The counts are read after it, so
    // later checks measure only what follows.
    fixture.grab();
    const int stages = fixture.canvas()->stageRenderer().renderCount();
    const int scales = fixture.canvas()->stageRenderer().scaleCount();
    EXPECT_EQ(scales, 1);
    EditorAnnotation moving = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.3, 0.3}, Qt::red);
    // Twenty moves of one annotation change only what lies over the stage. The stage's render and
    // scale counts must stay as they were.
    for (int step = 0; step < 20; ++step) {
        moving.start += QPointF(0.01, 0.005);
        moving.end += QPointF(0.01, 0.005);
        state.setAnnotations({moving});
        fixture.settle();
        fixture.canvas()->repaint();
    }
    EXPECT_EQ(fixture.canvas()->stageRenderer().renderCount(), stages);
    EXPECT_EQ(fixture.canvas()->stageRenderer().scaleCount(), scales);
    // A zoom draws the stage again; the screenshot is scaled for the new size.
    state.setCanvasZoomValue(0.8);
    fixture.settle();
    fixture.canvas()->repaint();
    EXPECT_EQ(fixture.canvas()->stageRenderer().renderCount(), stages + 1);
    EXPECT_EQ(fixture.canvas()->stageRenderer().scaleCount(), scales + 1);
}

TEST(EditorCanvas, SelectionMarksOfAMovedGroupAreCopiedAndMadeAgainForAFinerScale)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    QList<EditorAnnotation> group{makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.3, 0.3}, Qt::red),
                                  makeAnnotation(EditorTool::arrow, {0.4, 0.2}, {0.6, 0.4}, Qt::blue),
                                  makeAnnotation(EditorTool::ellipse, {0.2, 0.5}, {0.4, 0.7}, Qt::green)};
    // With no tool the canvas is in selection mode and draws selection marks.
    state.setTool(std::nullopt);
    state.setAnnotations(group);
    // Selecting the first member and toggling in the other two makes a group of three.
    state.selection().selectAnnotation(group[0]);
    state.selection().toggleAnnotationSelection(group[1]);
    state.selection().toggleAnnotationSelection(group[2]);
    fixture.grab();
    const AnnotationSpriteCache& marks = fixture.canvas()->selectionSprites();
    // One mark is drawn for each of the three members.
    EXPECT_EQ(marks.drawCount(), 3);
    for (int step = 0; step < 10; ++step) {
        for (EditorAnnotation& member : group) {
            member.start += QPointF(0.01, 0.005);
            member.end += QPointF(0.01, 0.005);
        }
        state.setAnnotations(group);
        fixture.settle();
        fixture.canvas()->repaint();
    }
    // Ten moves of the whole group add no drawing: the marks are copied from the cache.
    EXPECT_EQ(marks.drawCount(), 3);
    // An image rendered at twice the scale gets copies drawn at that scale, not enlarged ones.
    fixture.grab(2);
    // At scale 2 each of the three marks is drawn again, 3 + 3 = 6.
    EXPECT_EQ(marks.drawCount(), 6);
    // One annotation left selected shows its handles: its marks are drawn anew.
    state.selection().selectAnnotation(group[1]);
    fixture.grab(2);
    EXPECT_GT(marks.drawCount(), 6);
}

TEST(EditorCanvas, AVeryWideScreenshotStaysUsableAndIsScaledToWhatShows)
{
    QImage wide(16000, 300, QImage::Format_RGB32);
    wide.fill(QColor(20, 160, 90));
    EditorViewFixture fixture(wide, QStringLiteral("Wide.png"));
    const QRectF imageRect = fixture.canvas()->canvasGeometry().imageRect;
    // 16000 x 300 fitted to 1056 wide gives a height of 300 × 1056 / 16000 = 19.8 points.
    EXPECT_NEAR(imageRect.width(), 1056, 0.01);
    EXPECT_NEAR(imageRect.height(), 300 * 1056.0 / 16000, 0.01);
    const QImage image = fixture.grab();
    EXPECT_TRUE(colorNear(image.pixelColor(fixture.windowPoint({0.5, 0.5}).toPoint()), QColor(20, 160, 90), 3));
    // Zoomed in to 4, only the visible part is scaled: never more pixels than the canvas has.
    fixture.state().setCanvasZoomValue(4);
    fixture.state().setCanvasZoomOffset(QSizeF(900, 0));
    const QImage zoomed = fixture.grab();
    const QPoint canvasCentre = fixture.canvas()->geometry().center();
    EXPECT_TRUE(colorNear(zoomed.pixelColor(canvasCentre), QColor(20, 160, 90), 3));
    // The scaled screenshot is no wider than the canvas, yet wider than half of it. It is
    // therefore only the part that shows, not the whole image at 4224.
    const QSize scaled = fixture.canvas()->stageRenderer().scaledScreenshot().size();
    EXPECT_LE(scaled.width(), fixture.canvas()->width());
    EXPECT_GT(scaled.width(), fixture.canvas()->width() / 2);
    // Text on it keeps a readable size: scaled by the display scale but at least 1 point.
    EditorAnnotation text = makeAnnotation(EditorTool::text, {0.5, 0.1}, {0.5, 0.1}, Qt::black, 28);
    const AnnotationTextBox box(text,
                                fixture.canvas()->paintContext().target(fixture.canvas()->canvasGeometry().imageRect));
    EXPECT_GE(box.scaledStyle().fontSize, 1);
}

TEST(EditorCanvas, KeepsTheHoverPointAndTheCursorOfTheTextTool)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EditorCanvasView* canvas = fixture.canvas();
    // The 1056 x 660 image lies in the middle of the canvas.
    const double middle = canvas->height() / 2.0;
    // 528 is half the canvas's 1056 width and middle is the image's vertical centre, so the
    // pointer is at 0.5, 0.5 of the image.
    moveMouse(canvas, QPointF(528, middle));
    EXPECT_EQ(state.hoverPointInCanvas(), QPointF(528, middle));
    ASSERT_TRUE(state.hoverPointInImageNormalized());
    EXPECT_NEAR(state.hoverPointInImageNormalized()->x(), 0.5, 1e-9);
    EXPECT_NEAR(state.hoverPointInImageNormalized()->y(), 0.5, 1e-9);
    // Outside the image the fractions go beyond 0 ... 1.
    moveMouse(canvas, QPointF(10, 5));
    // The image top lies at middle - 330, so y maps as (5 - top) / 660. A pointer above the image
    // gives a negative fraction.
    EXPECT_NEAR(state.hoverPointInImageNormalized()->y(), (5.0 - (middle - 330)) / 660, 1e-9);

    state.setTool(EditorTool::text);
    fixture.settle();
    moveMouse(canvas, QPointF(300, 300));
    fixture.settle();
    // The text tool shows a crosshair over the canvas. Leaving restores the arrow and clears both
    // hover values.
    EXPECT_EQ(fixture.window->cursor().shape(), Qt::CrossCursor);
    leaveWidget(canvas);
    fixture.settle();
    EXPECT_FALSE(state.hoverPointInCanvas());
    EXPECT_FALSE(state.hoverPointInImageNormalized());
    EXPECT_EQ(fixture.window->cursor().shape(), Qt::ArrowCursor);

    // With the inline editor open the text tool leaves the cursor alone.
    state.setInlineTextAnchor(QPointF(0.2, 0.2));
    moveMouse(canvas, QPointF(300, 300));
    fixture.settle();
    EXPECT_EQ(fixture.window->cursor().shape(), Qt::ArrowCursor);
}

TEST(EditorCanvas, PlacementHintsFollowThePointerInsideTheCanvas)
{
    const QSizeF canvas(900, 600);
    struct Case
    {
        const char* name;
        bool text;
        QPointF pointer;
        QPointF centre;
    };
    // The expected text centres fit pointer + (40, -4), kept 47 from the sides and 18 from the top
    // and bottom: (10, 5) gives (50, 1), raised to y 18. Badges fit pointer + (37, -16), kept 25
    // from the edges. On the 60 x 30 canvas the bounds cross: x is held between 47 and 13, and y
    // between 18 and 12, so 13 and 12 win.
    const Case cases[] = {
        {"text near the top-left", true, {10, 5}, {50, 18}},
        {"text at the left edge", true, {3, 300}, {47, 296}},
        {"text at the bottom-right", true, {895, 595}, {853, 582}},
        {"badge beside the pointer", false, {100, 100}, {137, 84}},
        {"badge at the top-right", false, {890, 10}, {875, 25}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QPointF centre = testCase.text ? PlacementHintPainter::textHintCentre(testCase.pointer, canvas)
                                             : PlacementHintPainter::shapeBadgeCentre(testCase.pointer, canvas);
        EXPECT_EQ(centre, testCase.centre);
    }
    // On a canvas too small for both bounds, the upper bound wins.
    EXPECT_EQ(PlacementHintPainter::textHintCentre({0, 0}, {60, 30}), QPointF(13, 12));
}

TEST(EditorCanvas, TheShapeBadgeShowsForRectangleAndEllipseToolsExceptWhileDrawing)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    const QPointF pointer(400, 300);
    const QPointF badge = PlacementHintPainter::shapeBadgeCentre(pointer, QSizeF(fixture.canvas()->size()));
    // The sampled pixel lies 16 points left of the badge's centre, moved into window coordinates,
    // where the accent ring is drawn.
    const QPoint ring =
        (badge + QPointF(-16, 0) + fixture.canvas()->mapTo(fixture.window.get(), QPoint(0, 0))).toPoint();
    const QColor accent = fixture.canvas()->palette().color(QPalette::Highlight);
    state.setHoverPointInCanvas(pointer);
    struct Case
    {
        const char* name;
        std::optional<EditorTool> tool;
        bool drafting;
        bool badgeShown;
    };
    const Case cases[] = {
        {"rectangle", EditorTool::rectangle, false, true},
        {"ellipse", EditorTool::ellipse, false, true},
        {"rectangle while drawing", EditorTool::rectangle, true, false},
        {"arrow", EditorTool::arrow, false, false},
        {"selection mode", std::nullopt, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        state.setTool(testCase.tool);
        state.setHoverPointInCanvas(pointer);
        // The draft is set or cleared in each case, so the drawing case differs from the plain
        // rectangle case only in having one.
        state.setDraftAnnotation(
            testCase.drafting ? std::optional(makeAnnotation(EditorTool::rectangle, {0.9, 0.9}, {0.95, 0.95}, Qt::red))
                              : std::nullopt);
        EXPECT_EQ(colorNear(fixture.grab().pixelColor(ring), accent, 25), testCase.badgeShown);
    }
    state.setTool(EditorTool::rectangle);
    state.setDraftAnnotation(std::nullopt);
    saveRender(fixture.grab(2), QStringLiteral("editor-rectangle-hint"));
    state.setTool(EditorTool::text);
    saveRender(fixture.grab(2), QStringLiteral("editor-text-hint"));
}

TEST(CanvasAnnotationDrawing, ArrowHeadsPenDotsFillsAndDrafts)
{
    // Arrow heads are max(3.2 w, 10) long, at the shaft's angle plus pi plus or minus pi / 7.
    for (const auto& [width, length] : {std::pair{2.0, 10.0}, std::pair{5.0, 16.0}}) {
        // Width 2 gives max(6.4, 10) = 10 and width 5 gives max(16, 10) = 16. The shaft runs along
        // +x, so the two barbs end mirrored below and above it.
        const QList<QLineF> head = AnnotationPainter::arrowHead({0, 0}, {100, 0}, width);
        ASSERT_EQ(head.size(), 2);
        EXPECT_NEAR(head[0].length(), length, 1e-9);
        EXPECT_NEAR(head[0].p2().y(), length * std::sin(M_PI / 7), 1e-9);
        EXPECT_NEAR(head[1].p2().y(), -length * std::sin(M_PI / 7), 1e-9);
        EXPECT_NEAR(head[0].p2().x(), 100 - length * std::cos(M_PI / 7), 1e-9);
    }
    // A pen with one point of width 1 is a dot 2 points across; one without points is a dot at start.
    EditorAnnotation dot = makeAnnotation(EditorTool::pen, {0.5, 0.5}, {0.5, 0.5}, Qt::black, 1);
    // Point 0.25, 0.5 falls at pixel 50, 50 of the 200 x 100 picture: the dot's box centres on x
    // 50 and is at most 3 pixels wide.
    dot.points = QList<QPointF>{{0.25, 0.5}};
    const QRect bounds = inkedBounds(drawnAlone(dot));
    EXPECT_LE(bounds.width(), 3);
    EXPECT_DOUBLE_EQ(QRectF(bounds).center().x(), 50);
    // With the points reset the dot falls at start, 0.5, 0.5, which is pixel 100, 50.
    dot.points.reset();
    EXPECT_TRUE(inkedBounds(drawnAlone(dot)).contains(QPoint(100, 50)));

    // Fills: off is see-through, 0.22 shows the colour at 22 %.
    EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.9, 0.9}, QColor(0, 0, 255), 2);
    EXPECT_EQ(drawnAlone(box).pixelColor(100, 50), QColor(Qt::white));
    box.fillEnabled = true;
    box.fillOpacity = 0.22;
    // 22 % blue over white leaves 255 × 0.78 ≈ 199 in red and green, with blue at 255.
    EXPECT_TRUE(colorNear(drawnAlone(box).pixelColor(100, 50), QColor(199, 199, 255), 2));
    // A draft is drawn at 0.82.
    box.fillOpacity = 1;
    // A full blue fill painted at 0.82 keeps 255 × 0.18 ≈ 46 of the white in red and green.
    EXPECT_TRUE(colorNear(drawnAlone(box, EditorCanvasView::draftOpacity).pixelColor(100, 50), QColor(46, 46, 255), 2));
    // A crop rectangle ignores its colour: a faint shade inside.
    EditorAnnotation crop = makeAnnotation(EditorTool::crop, {0.1, 0.1}, {0.9, 0.9}, Qt::red, 9);
    EXPECT_TRUE(colorNear(drawnAlone(crop).pixelColor(100, 50), QColor(230, 230, 230), 2));
}

TEST(CanvasAnnotationDrawing, TextFollowsTheDisplayScaleAndMeasuresAsTheEditorDoes)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EditorAnnotation text = makeAnnotation(EditorTool::text, {0.2, 0.2}, {0.2, 0.2}, Qt::black, 28);
    CanvasPaintContext context = fixture.canvas()->paintContext();
    // The placeholder stands in for a missing text; bullets come before each line.
    EXPECT_EQ(AnnotationTextBox(text, context.target(QRectF(0, 0, 1440, 900))).text(), QStringLiteral("Text"));
    EditorTextStyle bullets;
    bullets.usesBullets = true;
    text.textStyle = bullets;
    text.text = QStringLiteral("Word\n");
    EXPECT_EQ(AnnotationTextBox(text, context.target(QRectF(0, 0, 1440, 900))).text(),
              QStringLiteral("\u2022 Word\n\u2022"));

    // At a fitted scale of 1 and a zoom of 2 the font doubles.
    const AnnotationTextBox atOne(text, context.target(QRectF(0, 0, 1440, 900)));
    const AnnotationTextBox atTwo(text, context.target(QRectF(0, 0, 2880, 1800)));
    EXPECT_DOUBLE_EQ(atOne.scaledStyle().fontSize, 28);
    EXPECT_DOUBLE_EQ(atTwo.scaledStyle().fontSize, 56);

    // A fitted rect and a zoomed, panned one must both give the box size the state measures, so
    // the drawn box and the state's measure agree.
    for (const QRectF& imageRect : {QRectF(0, 16, 1056, 660), QRectF(-300, -100, 2112, 1320)}) {
        const QSizeF measured = state.measuredTextLayoutSize(text, imageRect);
        EXPECT_EQ(AnnotationTextBox(text, context.target(imageRect)).box().size(), measured);
    }
}

TEST(SelectionMarks, SitWhereTheHitTestLooksForThem)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    const QRectF imageRect(0, 0, 1000, 500);
    const CanvasPaintContext context = fixture.canvas()->paintContext();

    // A line drawn from right to left: the first handle is at its start.
    const EditorAnnotation line = makeAnnotation(EditorTool::line, {0.8, 0.4}, {0.2, 0.6}, Qt::red);
    // The image rect is 1000 x 500, so 0.8, 0.4 maps to 800, 200 and 0.2, 0.6 to 200, 300.
    EXPECT_EQ(SelectionOverlayPainter::handleCentres(line, imageRect, context),
              (QList<QPointF>{{800, 200}, {200, 300}}));
    // A rectangle drawn from bottom-right to top-left: one handle 4 points beyond its lower right.
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.5, 0.5}, {0.1, 0.2}, Qt::red);
    // The box spans 100 to 500 by 100 to 250. The outline lies 4 points outside, 96 to 504 by 96
    // to 254, and the one handle sits at its lower right, 504, 254, whichever way the box was
    // drawn.
    EXPECT_EQ(SelectionOverlayPainter::outlineRect(box, imageRect, context), QRectF(96, 96, 408, 158));
    EXPECT_EQ(SelectionOverlayPainter::handleCentres(box, imageRect, context), QList<QPointF>{QPointF(504, 254)});
    // A pen stroke: an outline 10 points around its points, no handle.
    EditorAnnotation pen = makeAnnotation(EditorTool::pen, {0.1, 0.1}, {0.3, 0.3}, Qt::red);
    pen.points = QList<QPointF>{{0.1, 0.1}, {0.3, 0.2}, {0.2, 0.3}};
    // The points span 100 to 300 by 50 to 150; 10 points around them gives 90, 40 and 220 x 120.
    EXPECT_EQ(SelectionOverlayPainter::outlineRect(pen, imageRect, context), QRectF(90, 40, 220, 120));
    EXPECT_TRUE(SelectionOverlayPainter::handleCentres(pen, imageRect, context).isEmpty());

    // Each drawn handle is the handle the hit test finds there, in the same order.
    EditorAnnotation text = makeAnnotation(EditorTool::text, {0.3, 0.3}, {0.6, 0.3}, Qt::black, 28);
    text.text = QStringLiteral("Hello");
    const QList<std::pair<EditorAnnotation, QList<AnnotationResizeHandle>>> expectations{
        {line, {AnnotationResizeHandle::lineStart, AnnotationResizeHandle::lineEnd}},
        {box, {AnnotationResizeHandle::defaultHandle}},
        {text,
         {AnnotationResizeHandle::textTopLeading, AnnotationResizeHandle::textTopTrailing,
          AnnotationResizeHandle::textBottomLeading, AnnotationResizeHandle::textBottomTrailing}},
    };
    for (const auto& [annotation, handles] : expectations) {
        SCOPED_TRACE(toRawValue(annotation.tool).toStdString());
        // The annotation is placed and selected in the state, so resizeHandleTarget can look at
        // it. Each drawn centre must name the expected handle, in order.
        state.setAnnotations({annotation});
        state.setSelectedAnnotationID(annotation.id);
        const QList<QPointF> centres = SelectionOverlayPainter::handleCentres(annotation, imageRect, context);
        ASSERT_EQ(centres.size(), handles.size());
        for (qsizetype index = 0; index < centres.size(); ++index)
            EXPECT_EQ(state.resizeHandleTarget(centres[index], annotation, imageRect), handles[index]);
    }
    // The text outline hugs the text box.
    EXPECT_EQ(SelectionOverlayPainter::outlineRect(text, imageRect, context),
              QRectF(QPointF(300, 150), state.measuredTextLayoutSize(text, imageRect)));
}

TEST(EditorCanvas, APointerDragDrawsAndTheDrawnShapeMovesAndResizesWithItsSelectionKept)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EditorCanvasView* canvas = fixture.canvas();
    // Converts fractions of the image into canvas points from the image rect as it stands when
    // called.
    const auto at = [&](double x, double y) {
        const QRectF r = canvas->canvasGeometry().imageRect;
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height()).toPoint();
    };
    // Press, a move to the midpoint, a move to the end, release, then settle: the canvas sees a
    // drag with motion in between.
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        fixture.settle();
    };

    state.setTool(EditorTool::rectangle);
    drag(at(0.2, 0.2), at(0.5, 0.5));
    ASSERT_EQ(state.annotations().size(), 1);
    const QUuid id = state.annotations().first().id;
    // Drawing a shape leaves no tool chosen and the new shape selected.
    EXPECT_EQ(state.tool(), std::nullopt);
    EXPECT_EQ(state.selectedAnnotationIDs(), QSet<QUuid>{id});

    // Its edge moves it; its handle, 4 points beyond its corner, resizes it. Each keeps it selected.
    drag(at(0.35, 0.2), at(0.45, 0.3));
    // The press at 0.35 on the top edge, moved 0.1 across, shifts start.x from 0.2 to 0.3.
    EXPECT_NEAR(state.annotations().first().start.x(), 0.3, 0.01);
    EXPECT_EQ(state.selectedAnnotationIDs(), QSet<QUuid>{id});
    // The box now spans 0.3 to 0.6. Its handle lies 4 points beyond the corner at 0.6, 0.6;
    // dragged to 0.8, it moves the end and leaves the start.
    drag(at(0.6, 0.6) + QPoint(4, 4), at(0.8, 0.8));
    EXPECT_NEAR(state.annotations().first().end.x(), 0.8, 0.01);
    EXPECT_NEAR(state.annotations().first().start.x(), 0.3, 0.01);
    EXPECT_EQ(state.selectedAnnotationIDs(), QSet<QUuid>{id});
    EXPECT_EQ(state.selectedAnnotationID(), id);
    EXPECT_FALSE(state.activeAnnotationEditID());
    // Three undo steps, one each for the draw, the move and the resize.
    EXPECT_EQ(state.undoStack().size(), 3);
}
