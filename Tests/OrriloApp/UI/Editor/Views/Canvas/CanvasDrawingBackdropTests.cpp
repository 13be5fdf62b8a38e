// While a new shape is drawn, the canvas copies what stands still from a layer drawn once and draws
// only the shape over it. It must show what a fresh paint of the same state shows, and draw that
// layer again exactly when what stands still changes.
#include "CanvasPictures.h"
#include "Editor/State/EditorState.h"
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QColor red(220, 40, 50);
const QColor blue(30, 90, 220);
const QColor green(40, 170, 70);
const QColor purple(140, 60, 200);

// One annotation of every kind, among them text with and without a style of its own, and shapes
// reaching past the canvas's edges and into its corners.
struct Scene
{
    EditorAnnotation rectangle = makeAnnotation(EditorTool::rectangle, {0.06, 0.1}, {0.3, 0.35}, red, 5);
    EditorAnnotation ellipse = makeAnnotation(EditorTool::ellipse, {0.56, 0.38}, {0.36, 0.1}, green, 4);
    EditorAnnotation line = makeAnnotation(EditorTool::line, {0.92, 0.3}, {0.62, 0.12}, blue, 4);
    EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.1, 0.85}, {0.3, 0.55}, purple, 6);
    EditorAnnotation pen = makeAnnotation(EditorTool::pen, {0.38, 0.62}, {0.6, 0.7}, purple, 5);
    EditorAnnotation styled = makeAnnotation(EditorTool::text, {0.66, 0.45}, {0.95, 0.45}, red, 36);
    EditorAnnotation plain = makeAnnotation(EditorTool::text, {0.64, 0.75}, {0.9, 0.75}, blue, 28);
    EditorAnnotation edge = makeAnnotation(EditorTool::rectangle, {-0.6, -0.2}, {0.25, 0.3}, green, 6);
    EditorAnnotation low = makeAnnotation(EditorTool::line, {0.7, 0.8}, {1.3, 1.6}, blue, 8);

    Scene()
    {
        rectangle.fillEnabled = true;
        rectangle.fillOpacity = 0.22;
        ellipse.fillEnabled = true;
        ellipse.fillOpacity = 0.95;
        pen.points = QList<QPointF>{{0.38, 0.62}, {0.42, 0.74}, {0.46, 0.64}, {0.5, 0.76}, {0.54, 0.66}, {0.6, 0.7}};
        styled.text = QStringLiteral("Ship it!\nFriday");
        EditorTextStyle style;
        style.fontSize = 40;
        style.isBold = true;
        styled.textStyle = style;
        plain.text = QStringLiteral("Look here");
    }
    QList<EditorAnnotation> all() const { return {edge, rectangle, ellipse, line, arrow, pen, styled, plain, low}; }
};

struct DrawFixture
{
    EditorViewFixture fixture;
    Scene scene;
    EditorCanvasView* canvas = fixture.canvas();

    explicit DrawFixture(EditorTool tool)
    {
        EditorState& state = fixture.state();
        // One step to undo: the scene without its last annotation.
        QList<EditorAnnotation> earlier = scene.all();
        earlier.removeLast();
        state.setAnnotations(earlier);
        state.pushUndoSnapshot();
        state.setAnnotations(scene.all());
        state.setTool(tool);
        fixture.settle();
    }
    QPoint at(const QPointF& normalized) const
    {
        const QRectF r = canvas->canvasGeometry().imageRect;
        return QPointF(r.left() + normalized.x() * r.width(), r.top() + normalized.y() * r.height()).toPoint();
    }
    // Moves the pointer and lets the canvas redraw.
    void moveTo(const QPoint& point)
    {
        QTest::mouseMove(canvas, point);
        fixture.settle();
        canvas->repaint();
    }
};

} // namespace

// Every frame of drawing each kind of shape over annotations of every kind shows what a fresh
// paint shows, at one and two device pixels per point.
TEST(CanvasDrawingBackdrop, EveryFrameOfADrawingShowsWhatADirectPaintShows)
{
    for (const EditorTool tool : {EditorTool::rectangle, EditorTool::ellipse, EditorTool::line, EditorTool::arrow,
                                  EditorTool::pen, EditorTool::crop}) {
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x").arg(toRawValue(tool)).arg(scale).toStdString());
            DrawFixture draw(tool);
            EditorState& state = draw.fixture.state();
            const QPoint from = draw.at({0.2, 0.2});
            QTest::mousePress(draw.canvas, Qt::LeftButton, {}, from);
            const QPoint steps[] = {{9, 4}, {60, 35}, {180, 140}, {420, 330}, {150, 260}};
            for (const QPoint& step : steps) {
                SCOPED_TRACE(QStringLiteral("%1, %2").arg(step.x()).arg(step.y()).toStdString());
                draw.moveTo(from + step);
                ASSERT_TRUE(state.draftAnnotation());
                const int before = draw.canvas->drawingBackdropRenderCount();
                const QImage during = shown(*draw.canvas, scale);
                // Drawn from the backdrop (at another scale, drawn anew for it), not directly.
                EXPECT_GT(draw.canvas->drawingBackdropRenderCount(), 0);
                EXPECT_EQ(draw.canvas->drawingBackdropRenderCount(), before + (scale == 1 ? 0 : 1));
                EXPECT_EQ(differingPixels(during, freshPaint(state, *draw.canvas, scale)), 0);
            }
            QTest::mouseRelease(draw.canvas, Qt::LeftButton, {}, from + steps[4]);
        }
    }
}

// Across many frames of one gesture the backdrop is drawn once; it is drawn again when what stands
// still changes under the shape being drawn, and the canvas still shows what a fresh paint shows.
TEST(CanvasDrawingBackdrop, IsDrawnOnceAGestureAndAgainWhenWhatStandsStillChanges)
{
    DrawFixture draw(EditorTool::rectangle);
    EditorState& state = draw.fixture.state();
    EditorCanvasView* canvas = draw.canvas;
    const QPoint from = draw.at({0.15, 0.2});
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 30; ++step)
        draw.moveTo(from + QPoint(step * 9, step * 6));
    EXPECT_EQ(canvas->drawingBackdropRenderCount(), 1);

    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"the zoom", [&] { state.setCanvasZoomValue(1.5); }},
        {"the scroll", [&] { state.setCanvasZoomOffset(QSizeF(60, -40)); }},
        {"an undo", [&] { state.performUndo(); }},
        {"a still annotation's colour",
         [&] {
             QList<EditorAnnotation> changed = state.annotations();
             changed[2].color = blue;
             state.setAnnotations(changed);
         }},
        {"the background", [&] { state.setBackgroundEnabled(true); }},
        {"the canvas's size", [&] { draw.fixture.window->resize(draw.fixture.window->size() + QSize(140, 90)); }},
    };
    QPoint pointer = from + QPoint(270, 180);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const int before = canvas->drawingBackdropRenderCount();
        change.apply();
        draw.fixture.settle();
        pointer += QPoint(7, 5);
        draw.moveTo(pointer);
        ASSERT_TRUE(state.draftAnnotation());
        EXPECT_GT(canvas->drawingBackdropRenderCount(), before);
        EXPECT_EQ(differingPixels(shown(*canvas), freshPaint(state, *canvas)), 0);
        // Further frames over what no longer changes draw nothing again.
        const int after = canvas->drawingBackdropRenderCount();
        for (int step = 0; step < 5; ++step) {
            pointer += QPoint(-4, 3);
            draw.moveTo(pointer);
        }
        EXPECT_EQ(canvas->drawingBackdropRenderCount(), after);
    }

    // Another device pixel ratio: drawn again at it, once.
    const int beforeScale = canvas->drawingBackdropRenderCount();
    const QImage doubled = shown(*canvas, 2);
    EXPECT_EQ(canvas->drawingBackdropRenderCount(), beforeScale + 1);
    EXPECT_EQ(differingPixels(doubled, freshPaint(state, *canvas, 2)), 0);
    shown(*canvas, 2);
    EXPECT_EQ(canvas->drawingBackdropRenderCount(), beforeScale + 1);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, pointer);
    draw.fixture.settle();

    // The next gesture draws it once more, with the shape just made standing still in it.
    const qsizetype made = state.annotations().size();
    const int beforeNext = canvas->drawingBackdropRenderCount();
    state.setTool(EditorTool::ellipse);
    draw.fixture.settle();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        draw.moveTo(from + QPoint(step * 12, step * 5));
    EXPECT_EQ(canvas->drawingBackdropRenderCount(), beforeNext + 1);
    EXPECT_EQ(differingPixels(shown(*canvas), freshPaint(state, *canvas)), 0);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(120, 50));
    draw.fixture.settle();
    EXPECT_EQ(state.annotations().size(), made + 1);
}

// What the canvas shows while a rectangle is drawn over annotations, in both appearances.
TEST(CanvasDrawingBackdrop, RendersWhileDrawingInBothAppearances)
{
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(look.toStdString());
        DarkAppearance appearance(dark);
        DrawFixture draw(EditorTool::rectangle);
        const QPoint from = draw.at({0.3, 0.25});
        QTest::mousePress(draw.canvas, Qt::LeftButton, {}, from);
        draw.moveTo(draw.at({0.7, 0.8}));
        ASSERT_EQ(draw.canvas->drawingBackdropRenderCount(), 1);
        saveRender(draw.fixture.grab(2), QStringLiteral("canvas-while-drawing-") + look);
        EXPECT_EQ(differingPixels(shown(*draw.canvas), freshPaint(draw.fixture.state(), *draw.canvas)), 0);
        QTest::mouseRelease(draw.canvas, Qt::LeftButton, {}, draw.at({0.7, 0.8}));
    }
}
