/*
 * Exercises what a canvas gesture does with and without a drawing tool. It covers drafting and
 * creating shapes, pen strokes, Shift constraints, double clicks that open text editing, commits
 * of open inline text, and clicks or drags that only select. Gestures run through fixture helpers
 * on an image 800 by 600 canvas points placed at (100, 50), so canvas(0.5, 0.75) is (500, 500).
 * Each test reads back annotations, the draft, tool, selection, undo stack and log lines from the
 * shared editor state.
 */
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Model/EditorColors.h"
#include "EditorGestureFixture.h"

#include <QSet>

namespace {

// Plain fixture with no helpers of its own.
class DrawingGesture_ : public EditorGestureFixture
{};

} // namespace

// A drag no longer than 2 points draws nothing: no annotation, undo step or draft, the tool stays,
// and the earlier selection is dropped. At 2.01 points the shape is created and selected, and the
// tool returns to none.
TEST_F(DrawingGesture_, ADragOfTwoPointsOrLessCreatesNothingAndKeepsTheTool)
{
    const struct
    {
        EditorTool tool;
        double distance;
        bool creates;
    } cases[] = {
        {EditorTool::rectangle, 0, false}, {EditorTool::ellipse, 0, false}, {EditorTool::line, 0, false},
        {EditorTool::arrow, 0, false},     {EditorTool::crop, 0, false},    {EditorTool::rectangle, 2.0, false},
        {EditorTool::arrow, 2.0, false},   {EditorTool::crop, 2.0, false},  {EditorTool::rectangle, 2.01, true},
        {EditorTool::line, 2.01, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(toRawValue(each.tool).toStdString() + " " + std::to_string(each.distance));
        const EditorAnnotation kept = makeAnnotation(EditorTool::ellipse, {0.8, 0.8}, {0.9, 0.9});
        setAnnotations({kept});
        state->selection().selectAnnotation(kept);
        state->setTool(each.tool);
        // Compared against the size before the drag so the check holds whatever earlier rounds
        // left on the stack.
        const qsizetype undoBefore = state->undoStack().size();

        const QPointF start = canvas(0.5, 0.5);
        drag(start, start + QPointF(each.distance, 0));
        EXPECT_EQ(state->annotations().size(), each.creates ? 2 : 1);
        EXPECT_EQ(state->undoStack().size(), undoBefore + (each.creates ? 1 : 0));
        EXPECT_FALSE(state->draftAnnotation());
        if (each.creates) {
            EXPECT_EQ(state->tool(), std::nullopt);
            EXPECT_EQ(state->selectedAnnotationID(), state->annotations().last().id);
        } else {
            EXPECT_EQ(state->tool(), each.tool);
            EXPECT_FALSE(state->selectedAnnotationID());
            EXPECT_TRUE(state->selectedAnnotationIDs().isEmpty());
        }
        state->setTool(std::nullopt);
    }
}

// A press starts a draft that is replaced on every move. Only the release adds an annotation, with
// yet another id and the chosen colour, width and fill. The release also selects it, resets the
// tool and pushes one undo step.
TEST_F(DrawingGesture_, AShapeIsDraftedWhileDraggedAndCreatedSelectedAtTheRelease)
{
    state->setTool(EditorTool::rectangle);
    state->setSelectedColor(EditorColors::systemRed());
    state->setLineWidth(7);
    state->setShapeFillEnabled(true);
    state->setShapeFillOpacity(0.22);
    newLogLines();

    const QPointF start = canvas(0.25, 0.25);
    press(start);
    ASSERT_TRUE(state->draftAnnotation());
    QSet<QUuid> draftIDs{state->draftAnnotation()->id};
    moveTo(start, canvas(0.4, 0.5));
    draftIDs.insert(state->draftAnnotation()->id);
    moveTo(start, canvas(0.5, 0.75));
    draftIDs.insert(state->draftAnnotation()->id);
    // Every change gives the draft a new id.
    EXPECT_EQ(draftIDs.size(), 3);
    EXPECT_TRUE(pointsNear(state->draftAnnotation()->end, {0.5, 0.75}));
    EXPECT_TRUE(state->annotations().isEmpty());

    release(start, canvas(0.5, 0.75));
    ASSERT_EQ(state->annotations().size(), 1);
    const EditorAnnotation& created = annotation(0);
    EXPECT_FALSE(draftIDs.contains(created.id));
    EXPECT_EQ(created.tool, EditorTool::rectangle);
    EXPECT_TRUE(pointsNear(created.start, {0.25, 0.25}));
    EXPECT_TRUE(pointsNear(created.end, {0.5, 0.75}));
    EXPECT_EQ(created.color, EditorColors::systemRed());
    EXPECT_EQ(created.lineWidth, 7);
    EXPECT_TRUE(created.fillEnabled);
    EXPECT_EQ(created.fillOpacity, 0.22);
    EXPECT_FALSE(state->draftAnnotation());
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_EQ(state->selectedAnnotationIDs(), QSet<QUuid>{created.id});
    EXPECT_EQ(state->undoStack().size(), 1);
    // The release at canvas(0.5, 0.75) is logged as (500, 500): 100 + 0.5 × 800 and 50 + 0.75 ×
    // 600.
    EXPECT_EQ(newLogLines(),
              QStringList({QStringLiteral("canvas gesture ended at (500.0,500.0) tool=rectangle"),
                           QStringLiteral("created ") + created.label(), QStringLiteral("selected ") + created.label(),
                           QStringLiteral("tool -> none")}));

    // Undo takes the shape away in one step.
    state->performUndo();
    EXPECT_TRUE(state->annotations().isEmpty());
}

// An arrow gets no fill even with fill switched on: fillEnabled false and opacity 0. A crop draft
// is drawn blue at width 1.5.
TEST_F(DrawingGesture_, LinesAndArrowsHaveNoFillAndACropDraftIsBlue)
{
    state->setShapeFillEnabled(true);
    state->setTool(EditorTool::arrow);
    drag(canvas(0.1, 0.1), canvas(0.3, 0.2));
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_FALSE(annotation(0).fillEnabled);
    EXPECT_EQ(annotation(0).fillOpacity, 0);

    state->setTool(EditorTool::crop);
    press(canvas(0.1, 0.1));
    moveTo(canvas(0.1, 0.1), canvas(0.3, 0.3));
    ASSERT_TRUE(state->draftAnnotation());
    EXPECT_EQ(state->draftAnnotation()->color, EditorColors::systemBlue());
    EXPECT_EQ(state->draftAnnotation()->lineWidth, 1.5);
}

// A click with the pen leaves a stroke of one point whose start equals its end; unlike shapes, the
// pen stays chosen and its draft points are cleared.
TEST_F(DrawingGesture_, APenClickMakesAOnePointStrokeAndThePenStays)
{
    state->setTool(EditorTool::pen);
    click(canvas(0.5, 0.5));
    ASSERT_EQ(state->annotations().size(), 1);
    const EditorAnnotation& stroke = annotation(0);
    ASSERT_TRUE(stroke.points);
    EXPECT_EQ(stroke.points->size(), 1);
    EXPECT_EQ(stroke.start, stroke.end);
    EXPECT_EQ(state->selectedAnnotationID(), stroke.id);
    EXPECT_EQ(state->tool(), EditorTool::pen);
    EXPECT_TRUE(state->draftPenPoints().isEmpty());
}

TEST_F(DrawingGesture_, APenStrokeKeepsOnlyPointsFartherThanTheSpacing)
{
    state->setTool(EditorTool::pen);
    const QPointF start = canvas(0.5, 0.5);
    press(start);
    // 1 canvas point is 0.00125 of the width: not kept; 2 points (0.0025) are.
    moveTo(start, start + QPointF(1, 0));
    EXPECT_EQ(state->draftPenPoints().size(), 1);
    moveTo(start, start + QPointF(2, 0));
    EXPECT_EQ(state->draftPenPoints().size(), 2);
    // Each new point is compared with the last kept one: (2, 0.5) is only 0.5 points from (2, 0)
    // and is dropped, while (40, 30) is kept.
    moveTo(start, start + QPointF(2, 0.5));
    EXPECT_EQ(state->draftPenPoints().size(), 2);
    moveTo(start, start + QPointF(40, 30));
    EXPECT_EQ(state->draftPenPoints().size(), 3);
    release(start, start + QPointF(40, 30));
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(annotation(0).points->size(), 3);
    // The end is the last point, 40/800 and 30/600 past the start, so (0.55, 0.55).
    EXPECT_TRUE(pointsNear(annotation(0).end, {0.55, 0.55}));
    EXPECT_EQ(state->undoStack().size(), 1);
}

// With Shift, lines and arrows snap to 45-degree steps keeping their length, so (100, 40) becomes
// (hypot(100, 40), 0) = (107.703, 0). Boxes become squares of side max(|dx|, |dy|), and a zero
// component takes the sign of the other, as (0, -50) becomes (-50, -50). The pen is left alone.
TEST_F(DrawingGesture_, ShiftSnapsLinesToFortyFiveDegreesAndShapesToSquares)
{
    context.input.modifiers = Qt::ShiftModifier;
    const struct
    {
        EditorTool tool;
        QPointF offset;
        QPointF expected;
    } cases[] = {
        {EditorTool::line, {100, 40}, {107.703, 0}},   {EditorTool::arrow, {100, 100}, {100, 100}},
        {EditorTool::rectangle, {30, -80}, {80, -80}}, {EditorTool::rectangle, {0, -50}, {-50, -50}},
        {EditorTool::ellipse, {0, 50}, {50, 50}},      {EditorTool::crop, {-50, 0}, {-50, -50}},
        {EditorTool::pen, {30, -80}, {30, -80}},
    };
    const QPointF start = canvas(0.5, 0.5);
    for (const auto& each : cases) {
        SCOPED_TRACE(toRawValue(each.tool).toStdString());
        EXPECT_TRUE(pointsNear(state->drawingGesture().constrainedEndpoint(start, start + each.offset, each.tool),
                               start + each.expected));
    }
    // Without Shift nothing snaps.
    context.input.modifiers = Qt::ControlModifier;
    EXPECT_EQ(state->drawingGesture().constrainedEndpoint(start, start + QPointF(100, 40), EditorTool::line),
              start + QPointF(100, 40));
}

// Shift is read at each move, not at the press. The start is at (820, 350), and a 200-point square
// would pass the image's right edge at 900. Its side therefore shrinks to the 80 points left, so
// the end y is 350 + 80. With Shift released the end follows the pointer to (860, 400).
TEST_F(DrawingGesture_, ShiftReadAtEachChangeAndASquareBeyondTheImageIsCutAtItsEdge)
{
    state->setTool(EditorTool::rectangle);
    const QPointF start = canvas(0.9, 0.5);
    press(start);
    context.input.modifiers = Qt::ShiftModifier;
    // A square of 200 points to the right would leave the image at x = 900.
    moveTo(start, start + QPointF(200, 50));
    ASSERT_TRUE(state->draftAnnotation());
    EXPECT_TRUE(pointsNear(state->draftAnnotation()->end, {1.0, (350.0 - 50 + 80) / 600}));
    context.input.modifiers = {};
    moveTo(start, start + QPointF(40, 50));
    EXPECT_TRUE(pointsNear(state->draftAnnotation()->end, {0.95, (350.0 - 50 + 50) / 600}));
}

// Shift-pressing an unselected annotation and dragging (1.5, 1.5) does not move it. The release
// toggles it into the selection instead, with no undo step. The (1.6, 0) drag then moves both
// selected annotations by 1.6/800 as one undo step.
TEST_F(DrawingGesture_, AShiftPressOnAnAnnotationMovesItOnlyOutsideTheDeadZone)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.4, 0.4});
    const EditorAnnotation other = makeAnnotation(EditorTool::ellipse, {0.6, 0.6}, {0.7, 0.7});
    setAnnotations({box, other});
    state->selection().selectAnnotation(other);
    context.input.modifiers = Qt::ShiftModifier;

    const QPointF edge = canvas(0.2, 0.3);
    drag(edge, edge + QPointF(1.5, 1.5));
    EXPECT_EQ(annotation(0).start, box.start);
    // The release toggled the rectangle into the selection.
    EXPECT_EQ(state->selectedAnnotationIDs(), (QSet<QUuid>{box.id, other.id}));
    EXPECT_TRUE(state->undoStack().isEmpty());

    drag(edge, edge + QPointF(1.6, 0));
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.2 + 1.6 / 800, 0.2}, 1e-9));
    EXPECT_TRUE(pointsNear(annotation(1).start, {0.6 + 1.6 / 800, 0.6}, 1e-9));
    EXPECT_EQ(state->undoStack().size(), 1);
}

// A second click opens the text under it for editing only within the time and distance limits and
// with no drag in between. 0.3 s and 5 points open it; 0.35 s or 8.5 points do not.
TEST_F(DrawingGesture_, TwoClicksCloseInTimeAndPlaceOpenATextAnnotation)
{
    const struct
    {
        const char* name;
        double delay;
        double distance;
        bool dragBetween;
        bool opens;
    } cases[] = {
        {"0.3 s and 5 points apart", 0.3, 5, false, true},
        {"0.35 s apart", 0.35, 0, false, false},
        {"8.5 points apart", 0.1, 8.5, false, false},
        {"after a drag", 0.2, 0, true, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each round starts with no inline text, selection or recorded tap, so its first click
        // cannot pair with a click from an earlier round.
        state->cancelInlineText();
        state->selection().clearSelectedAnnotation();
        state->setLastCanvasTapTime(0);
        const EditorAnnotation text = makeText({0.3, 0.3}, 0.3, QStringLiteral("Label"));
        setAnnotations({text});
        const QPointF first = canvas(0.3, 0.3) + QPointF(60, 15);
        // Times whose differences are exact in binary.
        context.input.now = 2.25;
        click(first);
        context.input.now = 2.25 + each.delay / 2;
        if (each.dragBetween)
            drag(canvas(0.8, 0.8), canvas(0.8, 0.8) + QPointF(10, 0));
        context.input.now = 2.25 + each.delay;
        click(first + QPointF(each.distance, 0));
        EXPECT_EQ(state->editingTextAnnotationID() == text.id, each.opens);
        EXPECT_EQ(state->inlineTextAnchor().has_value(), each.opens);
        if (each.opens) {
            EXPECT_EQ(state->inlineTextValue(), QStringLiteral("Label"));
            // A third click does not count as another double click.
            EXPECT_EQ(state->lastCanvasTapTime(), 0);
        }
    }
}

// Without a tool, a drag that starts on empty canvas moves nothing and selects the annotation
// under the release point. It leaves no tap time for a double click.
TEST_F(DrawingGesture_, ADragFromEmptyCanvasSelectsWhatIsUnderTheRelease)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.5, 0.5}, {0.7, 0.7});
    setAnnotations({box});
    drag(canvas(0.1, 0.1), canvas(0.5, 0.6));
    EXPECT_EQ(state->selectedAnnotationID(), box.id);
    EXPECT_EQ(annotation(0).start, box.start);
    EXPECT_EQ(state->lastCanvasTapTime(), 0);
}

// A drag that starts on the floating bar of the selected text is left entirely to the bar, with or
// without a drawing tool. There is no draft, no move of the full-image rectangle behind it, no
// selection change, no undo step and no log line.
TEST_F(DrawingGesture_, ADragThatStartsOnTheFloatingTextBarIsLeftToTheBar)
{
    const EditorAnnotation text = makeText({0.3, 0.5}, 0.3, QStringLiteral("Label"));
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.0, 0.0}, {1.0, 1.0});
    setAnnotations({box, text});
    for (const std::optional<EditorTool> tool : {std::optional<EditorTool>(), std::optional(EditorTool::rectangle)}) {
        state->setTool(tool);
        state->selection().selectAnnotation(text);
        const std::optional<QRectF> bar = state->inlineText().floatingTextMenuFrame(imageRect, canvasSize);
        ASSERT_TRUE(bar);
        newLogLines();
        drag(bar->center(), bar->center() + QPointF(120, 90));
        EXPECT_EQ(state->annotations().size(), 2);
        EXPECT_EQ(state->annotations().first().end, box.end);
        EXPECT_EQ(state->selectedAnnotationID(), text.id);
        EXPECT_FALSE(state->draftAnnotation());
        EXPECT_TRUE(state->undoStack().isEmpty());
        EXPECT_TRUE(newLogLines().isEmpty());
    }
}

TEST_F(DrawingGesture_, TheTextToolOpensItsBoxAtTheReleaseAndCommitsOnAClickFartherAway)
{
    state->setTool(EditorTool::text);
    drag(canvas(0.1, 0.1), canvas(0.4, 0.25));
    ASSERT_TRUE(state->inlineTextAnchor());
    EXPECT_TRUE(pointsNear(*state->inlineTextAnchor(), {0.4, 0.25}));
    EXPECT_FALSE(state->draftAnnotation());
    state->setInlineTextValue(QStringLiteral("Hello"));

    const QRectF frame = state->inlineText().inlineTextEditorFrame(*state->inlineTextAnchor(), imageRect, canvasSize);
    click(QPointF(frame.right() + 3.5, frame.center().y()));
    EXPECT_TRUE(state->inlineTextAnchor());
    EXPECT_TRUE(state->annotations().isEmpty());

    newLogLines();
    click(QPointF(frame.right() + 12, frame.center().y()));
    EXPECT_FALSE(state->inlineTextAnchor());
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(annotation(0).text, QStringLiteral("Hello"));
    EXPECT_EQ(state->tool(), std::nullopt);
    const QStringList lines = newLogLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("text commit via outside click"));
    EXPECT_TRUE(lines.contains(QStringLiteral("tool reset after inline text")));
}

// With no tool chosen, a click outside an open editing box writes the new text into the existing
// annotation and logs the commit with tool nil.
TEST_F(DrawingGesture_, InSelectionModeAClickOutsideTheOpenBoxCommitsIt)
{
    const EditorAnnotation text = makeText({0.3, 0.3}, 0.3, QStringLiteral("Old"));
    setAnnotations({text});
    state->inlineText().beginInlineTextEditing(text);
    state->setInlineTextValue(QStringLiteral("New"));
    newLogLines();
    click(canvas(0.9, 0.9));
    EXPECT_FALSE(state->inlineTextAnchor());
    EXPECT_EQ(annotation(0).text, QStringLiteral("New"));
    const QStringList lines = newLogLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("text commit via outside click (tool nil)"));
}

// A press on selected text opens a text move session. Ending it without movement records
// changed=false and adds no undo step, and the release then counts as a click that selects the
// text.
TEST_F(DrawingGesture_, ATextMoveThatNeverMovedEndsAsAClick)
{
    const EditorAnnotation text = makeText({0.3, 0.3}, 0.3, QStringLiteral("Label"));
    setAnnotations({text});
    state->selection().selectAnnotation(text);
    newLogLines();
    click(canvas(0.3, 0.3) + QPointF(40, 10));
    const QStringList lines = newLogLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              QStringLiteral("text move session start ") + text.label() + QStringLiteral(" fromSelectionRect=true"));
    EXPECT_EQ(lines[2],
              QStringLiteral("text move session end reason=gestureEnded changed=false ids=1 fromSelectionRect=true"));
    EXPECT_EQ(lines[3], QStringLiteral("canvas click select ") + text.label());
    EXPECT_TRUE(state->undoStack().isEmpty());
}

// An edit left active from before is cleared by the press of a drawing tool, and the clearing is
// the first line logged.
TEST_F(DrawingGesture_, AStaleInteractionIsEndedBeforeDrawing)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.5, 0.5}, {0.7, 0.7});
    setAnnotations({box});
    state->setActiveAnnotationEditID(box.id);
    state->setActiveAnnotationEditMode(AnnotationEditMode::move);
    state->setTool(EditorTool::line);
    newLogLines();
    press(canvas(0.1, 0.1));
    EXPECT_FALSE(state->activeAnnotationEditID());
    const QStringList lines = newLogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("clearing stale active annotation interaction before drawing"));
}
