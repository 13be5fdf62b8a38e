#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "EditorGestureFixture.h"

namespace {

class TextMove : public EditorGestureFixture
{
protected:
    TextMove()
    {
        text = makeText({0.3, 0.3}, 0.3, QStringLiteral("Label"));
        setAnnotations({text});
        state->selection().selectAnnotation(text);
        hitRect = state->annotationHitRect(text, imageRect);
    }

    TextMoveSessionHandler& textMove() { return state->textMove(); }

    EditorAnnotation text;
    QRectF hitRect;
};

} // namespace

TEST_F(TextMove, APressNearTheSelectedTextStartsASession)
{
    const struct
    {
        const char* name;
        QPointF press;
        bool starts;
    } cases[] = {
        {"inside", hitRect.center(), true},
        {"20 points right of the box", QPointF(hitRect.right() + 20, hitRect.center().y()), true},
        {"19 points above the box", QPointF(hitRect.center().x(), hitRect.top() - 19), true},
        {"30 points right of the box", QPointF(hitRect.right() + 30, hitRect.center().y()), false},
        {"on a resize handle", canvas(0.3, 0.3), false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(textMove().beginTextMoveSessionIfNeeded(each.press, imageRect), each.starts);
        EXPECT_EQ(state->textMoveSession().has_value(), each.starts);
        textMove().endTextMoveSession(QStringLiteral("test"));
    }
}

TEST_F(TextMove, NoSessionStartsWithAToolOrDuringAMoveOrWithoutTextAsThePrimary)
{
    state->setTool(EditorTool::text);
    state->selection().selectAnnotation(text);
    EXPECT_FALSE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));
    state->setTool(std::nullopt);

    state->setActiveAnnotationEditID(text.id);
    state->setActiveAnnotationEditMode(AnnotationEditMode::move);
    EXPECT_FALSE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));
    state->moveResize().endAnnotationInteraction();

    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.6, 0.6}, {0.8, 0.8});
    setAnnotations({text, box});
    state->selection().selectAnnotation(text);
    state->selection().toggleAnnotationSelection(box);
    EXPECT_FALSE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));

    // Without a window number of its own the active window's counts; without either, nothing starts.
    state->selection().selectAnnotation(text);
    state->setHostWindowNumber(std::nullopt);
    EXPECT_FALSE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));
    context.input.keyWindowNumber = 3;
    EXPECT_TRUE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));
    EXPECT_EQ(state->textMoveSession()->hostWindowNumber, 3);
}

TEST_F(TextMove, TheBoxesFollowTheScreenMovementWithOneUndoStep)
{
    // With the text as the primary and a rectangle also selected, both move.
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.6, 0.6}, {0.8, 0.8});
    setAnnotations({text, box});
    state->selection().selectAnnotation(box);
    state->selection().toggleAnnotationSelection(text);
    state->setLatestCanvasImageRect(QRectF(0, 0, 500, 250));
    context.input.mouseLocation = QPointF(300, 300);
    newLogLines();
    ASSERT_TRUE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));
    EXPECT_EQ(state->textMoveSession()->annotationIDs, (QList<QUuid>{text.id, box.id}));

    // 100 points right and 50 up over a 500 x 250 image: 0.2 right and 0.2 up.
    EXPECT_TRUE(textMove().applyTextMoveSession(QPointF(350, 280)));
    EXPECT_TRUE(textMove().applyTextMoveSession(QPointF(400, 250)));
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.5, 0.1}, 1e-9));
    EXPECT_TRUE(pointsNear(annotation(1).start, {0.8, 0.4}, 1e-9));
    EXPECT_EQ(state->undoStack().size(), 1);
    // Jitter moves nothing and is not saved up, though the last position advances.
    EXPECT_TRUE(textMove().applyTextMoveSession(QPointF(400.00005, 250)));
    EXPECT_EQ(state->textMoveSession()->lastScreenLocation, QPointF(400.00005, 250));
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.5, 0.1}, 1e-12));

    EXPECT_TRUE(textMove().endTextMoveSession(QStringLiteral("gestureEnded")));
    EXPECT_FALSE(textMove().endTextMoveSession(QStringLiteral("again")));
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("text move session start ") + text.label()
                                              + QStringLiteral(" fromSelectionRect=true"),
                                          QStringLiteral("text move session mutate begin ids=2"),
                                          QStringLiteral("text move session end reason=gestureEnded changed=true ids=2 "
                                                         "fromSelectionRect=true")}));
    state->performUndo();
    EXPECT_EQ(annotation(0).start, text.start);
    EXPECT_EQ(annotation(1).start, box.start);
}

TEST_F(TextMove, ASessionKeepsToItsWindowAndItsLaidOutCanvas)
{
    context.input.mouseLocation = QPointF(300, 300);
    ASSERT_TRUE(textMove().beginTextMoveSessionIfNeeded(hitRect.center(), imageRect));
    const TextMoveSession started = *state->textMoveSession();
    // A second begin keeps the running session.
    EXPECT_TRUE(textMove().beginTextMoveSessionIfNeeded(QPointF(5, 5), imageRect));
    EXPECT_EQ(*state->textMoveSession(), started);

    state->setHostWindowNumber(8);
    EXPECT_FALSE(textMove().applyTextMoveSession(QPointF(400, 300)));
    state->setHostWindowNumber(windowNumber);
    // A canvas without an image rectangle swallows the movement without keeping its position.
    state->setLatestCanvasImageRect(QRectF());
    EXPECT_TRUE(textMove().applyTextMoveSession(QPointF(400, 300)));
    EXPECT_EQ(*state->textMoveSession(), started);
    EXPECT_EQ(annotation(0).start, text.start);

    // Text follows the pointer past the image and its padding, unclamped.
    state->setLatestCanvasImageRect(imageRect);
    EXPECT_TRUE(textMove().applyTextMoveSession(QPointF(300 + 800, 300 - 600)));
    EXPECT_TRUE(pointsNear(annotation(0).start, {1.3, -0.7}, 1e-9));

    // When everything it moves is gone, the session ends without a word or another undo step.
    setAnnotations({});
    const qsizetype undoSteps = state->undoStack().size();
    newLogLines();
    EXPECT_TRUE(textMove().applyTextMoveSession(QPointF(0, 0)));
    EXPECT_FALSE(state->textMoveSession());
    EXPECT_TRUE(newLogLines().isEmpty());
    EXPECT_EQ(state->undoStack().size(), undoSteps);
}

TEST_F(TextMove, TheCanvasGestureFeedsTheSession)
{
    context.input.mouseLocation = QPointF(200, 200);
    press(hitRect.center());
    ASSERT_TRUE(state->textMoveSession());
    context.input.mouseLocation = QPointF(280, 260);
    moveTo(hitRect.center(), hitRect.center() + QPointF(80, 60));
    EXPECT_TRUE(pointsNear(annotation(0).start, {0.4, 0.4}, 1e-9));
    // The floating text bar has followed the text under the press location: the release still
    // belongs to the drag that started on the text.
    release(hitRect.center(), hitRect.center() + QPointF(80, 60));
    EXPECT_FALSE(state->textMoveSession());
    // A session that moved ends the gesture: no click follows.
    EXPECT_FALSE(newLogLines().contains(QStringLiteral("canvas click select ") + text.label()));
    EXPECT_EQ(state->undoStack().size(), 1);
}
