/*
 * Exercises moving and resizing annotations by pointer drags on an editor fixture. In that fixture
 * the image spans 800 by 600 canvas points, starting at (100, 50). The tests check the resulting
 * normalized start and end points, undo entries and log lines. Each test drives presses, moves and
 * releases through fixture helpers, then reads the annotations back from the shared editor state.
 * Other tests go around the normal gesture path: forcing a stale interaction to end once the
 * button is up, following the pointer with a fallback drag when the gesture delivers nothing, and
 * deciding whether an event belongs to this editor's window.
 */
#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/EditorSelection.h"
#include "EditorGestureFixture.h"

#include <QSet>

namespace {

// Fixture for the move and resize tests; it reaches the move-resize controller through the editor
// state and can switch on a padded background, which widens the area lines and arrows may be moved
// into.
class MoveResize : public EditorGestureFixture
{
protected:
    AnnotationMoveResize& moveResize() { return state->moveResize(); }

    // The background on with a padding of 44 points: lines, arrows and text may reach 46 image
    // points beyond the image.
    void showBackground()
    {
        state->setBackgroundAutoStyleEnabled(false);
        state->setBackgroundEnabled(true);
        state->setCanvasPadding(44);
    }
};

} // namespace

// A move of 0.49 points on each axis stays below the threshold, so nothing changes, no undo step
// is pushed and the drag ends with changed=false; a 0.5-point vertical move shifts the start by
// 0.5/600 of the image height and pushes exactly one undo step.
TEST_F(MoveResize, ADragBelowHalfAPointChangesNothingAndHalfAPointMoves)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.4, 0.4}, {0.6, 0.6});
    setAnnotations({box});
    // Discards earlier log lines so the check below sees only what this drag logged.
    newLogLines();
    const QPointF on = canvas(0.5, 0.5);
    drag(on, on + QPointF(0.49, -0.49));
    EXPECT_EQ(annotation(0).start, box.start);
    EXPECT_TRUE(state->undoStack().isEmpty());
    const QStringList lines = newLogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("drag start ") + box.label() + QStringLiteral(" mode=move")));
    // The end line carries the label without its first ten characters, right after id=.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("drag end id=") + box.label().mid(10) + QStringLiteral(" changed=false")));

    drag(on, on + QPointF(0, 0.5));
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.4, 0.4 + 0.5 / 600}, 1e-9));
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_TRUE(newLogLines().contains(QStringLiteral("drag mutate begin ") + box.label()));
}

// Each case grabs the annotation, drags it far and checks where its tool's bounds stopped it.
// Rectangles stop at the image edge with or without the background: 0.7 to 0.9 moved by 200 points
// (0.25) stops with its end at 1.0, so its start is 0.8. Lines and arrows may enter the padding by
// 46 image points, which is 46/800 = 0.0575 across and 46/600 down, while text is not held at all.
TEST_F(MoveResize, MovesStayInsideTheBoundsOfTheirTool)
{
    const struct
    {
        const char* name;
        EditorAnnotation annotation;
        bool background;
        QPointF grab;
        QPointF by;
        QPointF expectedStart;
        QPointF expectedEnd;
    } cases[] = {
        {"rectangle past the right edge",
         makeAnnotation(EditorTool::rectangle, {0.7, 0.4}, {0.9, 0.6}),
         false,
         {0.8, 0.5},
         {200, 0},
         {0.8, 0.4},
         {1.0, 0.6}},
        {"rectangle with the background",
         makeAnnotation(EditorTool::rectangle, {0.7, 0.4}, {0.9, 0.6}),
         true,
         {0.8, 0.5},
         {200, 0},
         {0.8, 0.4},
         {1.0, 0.6}},
        {"line without the background",
         makeAnnotation(EditorTool::line, {0.5, 0.5}, {0.9, 0.5}),
         false,
         {0.6, 0.5},
         {200, 0},
         {0.6, 0.5},
         {1.0, 0.5}},
        {"line into the padding",
         makeAnnotation(EditorTool::line, {0.5, 0.5}, {0.9, 0.5}),
         true,
         {0.6, 0.5},
         {200, 0},
         {0.6575, 0.5},
         {1.0575, 0.5}},
        {"arrow over the top into the padding",
         makeAnnotation(EditorTool::arrow, {0.5, 0.2}, {0.5, 0.4}),
         true,
         {0.5, 0.3},
         {0, -300},
         {0.5, -46.0 / 600},
         {0.5, 0.2 - 46.0 / 600}},
        {"text anywhere",
         makeText({0.7, 0.3}, 0.2, QStringLiteral("Far")),
         false,
         {0.75, 0.32},
         {400, -300},
         {1.2, -0.2},
         {1.4, -0.2}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The background is reset every round so a case without it does not inherit the previous
        // case's padding.
        state->setBackgroundEnabled(false);
        if (each.background)
            showBackground();
        setAnnotations({each.annotation});
        // With nothing selected the drag grabs only the annotation under the pointer.
        state->selection().clearSelectedAnnotation();
        drag(canvas(each.grab), canvas(each.grab) + each.by, 8);
        EXPECT_TRUE(pointsNear(annotation(0).start, each.expectedStart, 1e-6));
        EXPECT_TRUE(pointsNear(annotation(0).end, each.expectedEnd, 1e-6));
    }
}

// The stroke is held by the bounding box of all its points: the rightmost point at 0.95 leaves
// only 0.05 of the 0.1 drag, so every point shifts by 0.05, and start and end follow the first and
// last points.
TEST_F(MoveResize, AStrokeMovesWithAllItsPointsAndStopsWithItsBoundingBox)
{
    const EditorAnnotation stroke = makePen({{0.8, 0.5}, {0.95, 0.6}, {0.85, 0.55}});
    setAnnotations({stroke});
    drag(canvas(0.8, 0.5), canvas(0.9, 0.5));
    const QList<QPointF> expected{{0.85, 0.5}, {1.0, 0.6}, {0.9, 0.55}};
    ASSERT_TRUE(annotation(0).points);
    for (qsizetype index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(pointsNear(annotation(0).points->at(index), expected[index], 1e-9));
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.85, 0.5}, 1e-9));
    EXPECT_TRUE(pointsNear(annotation(0).end, {0.9, 0.55}, 1e-9));
}

TEST_F(MoveResize, AGroupMovesTogetherAndEachMemberKeepsItsOwnBounds)
{
    const EditorAnnotation a = makeAnnotation(EditorTool::rectangle, {0.1, 0.4}, {0.2, 0.5});
    const EditorAnnotation b = makeAnnotation(EditorTool::ellipse, {0.5, 0.4}, {0.6, 0.5});
    const EditorAnnotation c = makeAnnotation(EditorTool::rectangle, {0.85, 0.4}, {0.95, 0.5});
    const EditorAnnotation outsider = makeAnnotation(EditorTool::rectangle, {0.3, 0.8}, {0.4, 0.9});
    setAnnotations({a, b, c, outsider});
    state->selection().selectAnnotation(a);
    state->selection().toggleAnnotationSelection(b);
    state->selection().toggleAnnotationSelection(c);

    drag(canvas(0.15, 0.45), canvas(0.25, 0.45), 10);
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.2, 0.4}, 1e-9));
    EXPECT_TRUE(pointsNear(annotation(1).start, {0.6, 0.4}, 1e-9));
    // The member at the edge stops there while the others go on.
    EXPECT_TRUE(pointsNear(annotation(2).start, {0.9, 0.4}, 1e-9));
    EXPECT_TRUE(pointsNear(annotation(2).end, {1.0, 0.5}, 1e-9));
    EXPECT_EQ(annotation(3).start, outsider.start);
    EXPECT_EQ(state->selectedAnnotationIDs(), (QSet<QUuid>{a.id, b.id, c.id}));
    EXPECT_EQ(state->selectedAnnotationID(), a.id);
    EXPECT_EQ(state->undoStack().size(), 1);

    // One undo restores the state before the drag.
    state->performUndo();
    EXPECT_EQ(annotation(0).start, a.start);
    EXPECT_EQ(annotation(2).start, c.start);

    // An annotation outside the selection is grabbed alone.
    drag(canvas(0.35, 0.85), canvas(0.35, 0.75));
    EXPECT_EQ(state->selectedAnnotationIDs(), QSet<QUuid>{outsider.id});
    EXPECT_TRUE(pointsNear(annotation(3).start, {0.3, 0.7}, 1e-9));
    EXPECT_EQ(annotation(0).start, a.start);
}

TEST_F(MoveResize, HandlesResizeByTheToolsRules)
{
    const EditorAnnotation text = makeText({0.3, 0.3}, 0.3, QStringLiteral("Label"));
    setAnnotations({text});
    state->selection().selectAnnotation(text);
    // The leading edge dragged past the trailing one stops 80 points short of it.
    drag(canvas(0.3, 0.3), QPointF(700, 260));
    // The leading edge starts at 340 and is dragged to 700; the trailing edge is at 580, so the
    // leading edge stops at 500, which is (500 - 100) / 800 = 0.5.
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.5, 0.3}, 1e-9));
    EXPECT_TRUE(pointsNear(annotation(0).end, {0.6, 0.3}, 1e-9));
    EXPECT_TRUE(newLogLines().contains(QStringLiteral("resize mutate begin ") + text.label()));

    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.4, 0.4}, {0.6, 0.6});
    setAnnotations({box});
    state->selection().selectAnnotation(box);
    // Shift stays held for the rest of this test, the arrow included.
    context.input.modifiers = Qt::ShiftModifier;
    // The handle is taken one point inside the bottom-right corner of the hit rectangle so the
    // press lands on it.
    const QPointF handle = state->annotationHitRect(box, imageRect).bottomRight() - QPointF(1, 1);
    // Past the start it mirrors, without a Shift constraint.
    drag(handle, QPointF(400, 200));
    EXPECT_EQ(annotation(0).start, box.start);
    // (400 - 100) / 800 = 0.375 and (200 - 50) / 600 = 0.25: the end follows the pointer exactly
    // although the box is no longer square.
    EXPECT_TRUE(pointsNear(annotation(0).end, {0.375, 0.25}, 1e-9));
    const QPointF mirroredHandle = state->annotationHitRect(annotation(0), imageRect).bottomRight() - QPointF(1, 1);
    // Dragging the mirrored handle back onto the start collapses the box so that its end equals
    // its start.
    drag(mirroredHandle, canvas(0.4, 0.4));
    EXPECT_TRUE(pointsNear(annotation(0).end, box.start, 1e-9));

    // An arrow's end snaps around its start while Shift is held.
    const EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.3, 0.5}, {0.6, 0.5});
    setAnnotations({arrow});
    state->selection().selectAnnotation(arrow);
    // The end moves from 580 to 590 across and 40 down, so it lies 250 across and 40 down from the
    // start at 340; Shift keeps that length but snaps it to the horizontal, so the end x is 340 +
    // hypot(250, 40) in canvas points.
    drag(canvas(0.6, 0.5), canvas(0.6, 0.5) + QPointF(10, 40));
    EXPECT_EQ(annotation(0).start, arrow.start);
    EXPECT_TRUE(pointsNear(annotation(0).end, {(340 + std::hypot(250.0, 40.0) - 100) / 800, 0.5}, 1e-6));
}

// A move whose gesture stops while the left button is still down stays open. A forced end leaves
// it open while the pen is chosen and the button is down. Once the tool is cleared and the button
// is up, the forced end closes it, logging the reason and a changed=true drag end. A gesture
// cancelled while the button is up ends the move at once.
TEST_F(MoveResize, AStaleInteractionEndsOnceTheButtonIsUp)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.4, 0.4}, {0.6, 0.6});
    setAnnotations({box});
    context.input.leftButtonPressed = true;
    press(canvas(0.5, 0.5));
    moveTo(canvas(0.5, 0.5), canvas(0.55, 0.5));
    // The gesture stopped while the button is still down: the move stays open.
    state->setCanvasDragGestureActive(false);
    EXPECT_EQ(state->activeAnnotationEditID(), box.id);

    newLogLines();
    // With the pen chosen and the button still reported down, the forced end leaves the move open.
    state->setTool(EditorTool::pen);
    moveResize().forceEndStaleAnnotationInteractionIfNeeded(QStringLiteral("local mouse up"));
    EXPECT_EQ(state->activeAnnotationEditID(), box.id);
    state->setTool(std::nullopt);
    context.input.leftButtonPressed = false;
    newLogLines();
    moveResize().forceEndStaleAnnotationInteractionIfNeeded(QStringLiteral("local mouse up"));
    EXPECT_FALSE(state->activeAnnotationEditID());
    EXPECT_EQ(newLogLines(),
              QStringList({QStringLiteral("force ending stale annotation interaction (local mouse up)"),
                           QStringLiteral("drag end id=") + box.label().mid(10) + QStringLiteral(" changed=true")}));

    // A cancelled gesture with the button up ends it at once.
    press(canvas(0.55, 0.5));
    moveTo(canvas(0.55, 0.5), canvas(0.6, 0.5));
    newLogLines();
    state->setCanvasDragGestureActive(false);
    EXPECT_FALSE(state->activeAnnotationEditID());
    EXPECT_EQ(newLogLines().value(0),
              QStringLiteral("force ending stale annotation interaction (gesture cancellation)"));
}

// The fallback moves the active annotation by how far the pointer has gone on screen. It acts only
// while the gesture is inactive, the button is down and the event comes from this editor's window.
// It never continues a resize.
TEST_F(MoveResize, TheFallbackFollowsThePointerWhileTheGestureDeliversNothing)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.4, 0.4}, {0.6, 0.6});
    setAnnotations({box});
    context.input.leftButtonPressed = true;
    // The pointer location at the press is the reference that every fallback displacement is
    // measured from.
    context.input.mouseLocation = QPointF(1000, 500);
    press(canvas(0.5, 0.5));
    const PointerDragEvent right{EditorEventWindow::editor(windowNumber), QPointF(1040, 470)};

    // While the gesture is active the fallback moves nothing.
    moveResize().handleFallbackActiveAnnotationDrag(right);
    EXPECT_EQ(annotation(0).start, box.start);

    state->setCanvasDragGestureActive(false);
    newLogLines();
    moveResize().handleFallbackActiveAnnotationDrag(right);
    // (1040, 470) minus (1000, 500) is (40, -30): 40/800 = 0.05 across and -30/600 = -0.05 down,
    // taking the start from (0.4, 0.4) to (0.45, 0.35).
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.45, 0.35}, 1e-9));
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("fallback drag mutate begin ") + box.label()}));
    // Back left and down: the box follows both ways, with no second undo step.
    moveResize().handleFallbackActiveAnnotationDrag({EditorEventWindow::editor(windowNumber), QPointF(1000, 530)});
    // The displacement is again taken from (1000, 500), not from the last event: (0, 30) puts the
    // start at (0.4, 0.45).
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.4, 0.45}, 1e-9));
    EXPECT_EQ(state->undoStack().size(), 1);

    // Other windows' events and a released button move nothing.
    moveResize().handleFallbackActiveAnnotationDrag({EditorEventWindow::editor(8), QPointF(1200, 530)});
    moveResize().handleFallbackActiveAnnotationDrag({EditorEventWindow::other(), QPointF(1200, 530)});
    context.input.leftButtonPressed = false;
    moveResize().handleFallbackActiveAnnotationDrag({EditorEventWindow::none(), QPointF(1200, 530)});
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.4, 0.45}, 1e-9));

    // A resize is never continued here.
    context.input.leftButtonPressed = true;
    // The open move is ended first so the next press on the handle can start a resize.
    moveResize().endAnnotationInteraction();
    state->selection().selectAnnotation(annotation(0));
    press(state->annotationHitRect(annotation(0), imageRect).bottomRight() - QPointF(1, 1));
    ASSERT_EQ(state->activeAnnotationEditMode(), AnnotationEditMode::resize);
    state->setCanvasDragGestureActive(false);
    const QPointF end = annotation(0).end;
    moveResize().handleFallbackActiveAnnotationDrag({EditorEventWindow::editor(windowNumber), QPointF(900, 300)});
    EXPECT_EQ(annotation(0).end, end);
}

// The table fixes the ownership rule. An event from an editor window belongs here when its number
// matches the host window, or the key window when the host is not yet known. An event with no
// window belongs here only when the key window is the host. An event from any other window never
// does, nor does one whose host number is -1 with no key window.
TEST_F(MoveResize, AnEventBelongsToThisEditorOnlyInItsOwnWindow)
{
    const struct
    {
        const char* name;
        std::optional<qint64> host;
        std::optional<qint64> key;
        EditorEventWindow window;
        bool own;
    } cases[] = {
        {"own window", 7, std::nullopt, EditorEventWindow::editor(7), true},
        {"another editor", 7, 7, EditorEventWindow::editor(8), false},
        {"a window that is no editor", 7, 7, EditorEventWindow::other(), false},
        {"no window, own key window", 7, 7, EditorEventWindow::none(), true},
        {"no window, other key window", 7, 8, EditorEventWindow::none(), false},
        {"no window, no key window", 7, std::nullopt, EditorEventWindow::none(), false},
        {"not shown yet, own key window", std::nullopt, 7, EditorEventWindow::editor(7), true},
        {"not shown yet, no key window", std::nullopt, std::nullopt, EditorEventWindow::editor(7), false},
        {"negative number", -1, std::nullopt, EditorEventWindow::editor(-1), false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        state->setHostWindowNumber(each.host);
        context.input.keyWindowNumber = each.key;
        EXPECT_EQ(moveResize().isEventForHostEditorWindow(each.window), each.own);
    }
}
