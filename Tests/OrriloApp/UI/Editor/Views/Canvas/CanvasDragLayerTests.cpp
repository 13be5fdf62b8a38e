// The canvas while selected annotations are dragged draws from layers: what stands still drawn once,
// what moves shifted. It must show what a fresh paint of the same state shows, and draw its still
// layers again when what they show changes.
#include "CanvasPictures.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/State/EditorState.h"
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Canvas/AnnotationSpriteCache.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor red(220, 40, 50);
const QColor blue(30, 90, 220);
const QColor green(40, 170, 70);

// A still shape reaching far past the canvas's left edge and one above the moving ones; two moving
// ones (a filled rectangle and a pen stroke) between them, and one more still one reaching past
// the canvas's bottom edge.
struct Scene
{
    EditorAnnotation edge = makeAnnotation(EditorTool::rectangle, {-0.6, 0.1}, {0.25, 0.3}, green, 6);
    EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.3, 0.3}, {0.5, 0.5}, red, 5);
    EditorAnnotation pen = makeAnnotation(EditorTool::pen, {0.35, 0.55}, {0.6, 0.6}, red, 4);
    EditorAnnotation above = makeAnnotation(EditorTool::ellipse, {0.4, 0.35}, {0.7, 0.7}, blue, 4);
    EditorAnnotation low = makeAnnotation(EditorTool::line, {0.7, 0.8}, {0.9, 1.6}, blue, 8);

    Scene()
    {
        box.fillEnabled = true;
        box.fillOpacity = 0.22;
        pen.points = QList<QPointF>{{0.35, 0.55}, {0.45, 0.7}, {0.5, 0.5}, {0.6, 0.6}};
        above.fillEnabled = true;
        above.fillOpacity = 0.22;
    }
    QList<EditorAnnotation> all() const { return {edge, box, pen, above, low}; }
};

struct DragFixture
{
    EditorViewFixture fixture;
    Scene scene;
    EditorCanvasView* canvas = fixture.canvas();

    DragFixture()
    {
        EditorState& state = fixture.state();
        state.setAnnotations(scene.all());
        state.selection().selectAnnotation(scene.box);
        state.selection().toggleAnnotationSelection(scene.pen);
        fixture.settle();
    }
    QPoint at(const QPointF& normalized) const
    {
        const QRectF r = canvas->canvasGeometry().imageRect;
        return QPointF(r.left() + normalized.x() * r.width(), r.top() + normalized.y() * r.height()).toPoint();
    }
};

} // namespace

// Every step of a drag of two annotations between still ones, and of the drag back, shows what a
// fresh paint shows; the still shapes past the canvas's edges are clipped alike.
TEST(CanvasDragLayers, EveryStepOfADragShowsWhatAFreshPaintShows)
{
    DragFixture drag;
    EditorState& state = drag.fixture.state();
    EditorCanvasView* canvas = drag.canvas;
    const QPoint from = drag.at({0.4, 0.3});
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    drag.fixture.settle();
    const QPoint steps[] = {{7, 3}, {40, 25}, {90, 60}, {200, 120}, {-150, -40}, {-300, -90}};
    for (const QPoint& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(step.x()).arg(step.y()).toStdString());
        QTest::mouseMove(canvas, from + step);
        drag.fixture.settle();
        const QImage during = shown(*canvas);
        EXPECT_GT(canvas->dragLayers().stillRenderCount(), 0);
        EXPECT_EQ(differingPixels(during, freshPaint(state, *canvas)), 0);
    }
    saveRender(shown(*canvas), QStringLiteral("canvas-during-a-drag"));
    // At two device pixels per point the layers are drawn at that scale.
    const int stillBefore = canvas->dragLayers().stillRenderCount();
    EXPECT_EQ(differingPixels(shown(*canvas, 2), freshPaint(state, *canvas, 2)), 0);
    EXPECT_GT(canvas->dragLayers().stillRenderCount(), stillBefore);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + steps[5]);
    drag.fixture.settle();
    EXPECT_EQ(differingPixels(shown(*canvas), freshPaint(state, *canvas)), 0);
}

// While only the selection moves, the still layers are not drawn again; a change to a still
// annotation or to the zoom draws them again, and the canvas still matches a fresh paint.
TEST(CanvasDragLayers, TheStillLayersAreDrawnAgainWhenAStillAnnotationOrTheZoomChanges)
{
    DragFixture drag;
    EditorState& state = drag.fixture.state();
    EditorCanvasView* canvas = drag.canvas;
    const QPoint from = drag.at({0.4, 0.3});
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(10, 10));
    drag.fixture.settle();
    canvas->repaint();
    const int still = canvas->dragLayers().stillRenderCount();
    ASSERT_GT(still, 0);
    QTest::mouseMove(canvas, from + QPoint(30, 20));
    drag.fixture.settle();
    canvas->repaint();
    EXPECT_EQ(canvas->dragLayers().stillRenderCount(), still);

    // A still annotation changes colour.
    QList<EditorAnnotation> changed = state.annotations();
    changed[3].color = green;
    state.setAnnotations(changed);
    drag.fixture.settle();
    canvas->repaint();
    EXPECT_GT(canvas->dragLayers().stillRenderCount(), still);
    EXPECT_EQ(differingPixels(shown(*canvas), freshPaint(state, *canvas)), 0);

    // The zoom changes.
    const int beforeZoom = canvas->dragLayers().stillRenderCount();
    state.setCanvasZoomValue(1.5);
    drag.fixture.settle();
    canvas->repaint();
    EXPECT_GT(canvas->dragLayers().stillRenderCount(), beforeZoom);
    EXPECT_EQ(differingPixels(shown(*canvas), freshPaint(state, *canvas)), 0);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(30, 20));
}

// Only copies reaching into one of the canvas's rounded corners need its shape as a clip; those
// only past a straight edge, or outside the canvas, are clipped by its rectangle alike.
TEST(CanvasDragLayers, OnlyCopiesReachingIntoACornerNeedTheCanvasShapeAsAClip)
{
    const QRectF bounds(0, 0, 400, 300);
    const struct
    {
        QRectF area;
        bool clear;
    } cases[] = {
        {{100, 100, 50, 50}, true},   // inside
        {{380, 100, 60, 50}, true},   // past the right edge, mid-height
        {{100, -20, 50, 40}, true},   // past the top edge, mid-width
        {{500, 100, 50, 50}, true},   // outside altogether
        {{395, -5, 20, 20}, false},   // the top right corner
        {{-10, 290, 30, 30}, false},  // the bottom left corner
        {{5, 5, 10, 10}, false},      // inside, in the top left corner's square
        {{-50, 100, 500, 100}, true}, // wider than the canvas, between the corners
        {{-50, -50, 500, 400}, false} // over all of it
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(test.area.x()).arg(test.area.y()).toStdString());
        EXPECT_EQ(AnnotationSpriteCache::clearOfCorners(test.area, bounds), test.clear);
    }
}
