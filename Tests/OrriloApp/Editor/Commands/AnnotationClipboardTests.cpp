/*
 * Tests for copying, pasting and deleting annotations through the editor state's clipboard, on
 * EditorGestureFixture. Copy records the primary selected annotation. Paste appends a copy with a
 * new id, moved right and up by 0.016 per step, where the step count grows with the state's paste
 * count up to 14; it selects the copy, clears the tool, logs the selection and pushes one undo
 * step. offsetAnnotationCopy clamps each point on its own, and delete removes only the primary
 * selection.
 */
#include "Editor/Commands/AnnotationClipboard.h"
#include "Editor/Interaction/EditorSelection.h"
#include "EditorGestureFixture.h"

#include <QSet>

namespace {

class Clipboard : public EditorGestureFixture
{
protected:
    // Shortcut to the clipboard owned by the fixture's editor state.
    AnnotationClipboard& clipboard() { return state->clipboard(); }
};

} // namespace

TEST_F(Clipboard, NothingToCopyPasteOrDeleteIsNoChange)
{
    EXPECT_FALSE(clipboard().pasteCopiedAnnotation());
    EXPECT_FALSE(clipboard().copySelectedAnnotation());
    EXPECT_FALSE(clipboard().deleteSelectedAnnotation());
    // A primary selection that is no longer in the document.
    state->setSelectedAnnotationID(QUuid::createUuid());
    EXPECT_FALSE(clipboard().copySelectedAnnotation());
    EXPECT_FALSE(clipboard().deleteSelectedAnnotation());
    EXPECT_EQ(state->pasteCount(), 0);
    EXPECT_TRUE(state->undoStack().isEmpty());
}

TEST_F(Clipboard, PastesStepRightAndUpUpToFourteenSteps)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.3, 0.5}, {0.4, 0.6});
    setAnnotations({box});
    state->selection().selectAnnotation(box);
    ASSERT_TRUE(clipboard().copySelectedAnnotation());
    EXPECT_EQ(state->copiedAnnotation()->id, box.id);
    state->setTool(EditorTool::pen);

    // The nth paste moves the copy by n × 0.016, right in x and up (decreasing) in y: the third
    // paste starts at (0.348, 0.452).
    const double offsets[] = {0.016, 0.032, 0.048};
    for (const double offset : offsets) {
        // Drains the log, so the call after the paste returns only the lines that paste wrote.
        newLogLines();
        ASSERT_TRUE(clipboard().pasteCopiedAnnotation());
        const EditorAnnotation& copy = state->annotations().last();
        EXPECT_NE(copy.id, box.id);
        EXPECT_TRUE(pointsNear(copy.start, {0.3 + offset, 0.5 - offset}, 1e-12));
        EXPECT_EQ(state->selectedAnnotationIDs(), QSet<QUuid>{copy.id});
        EXPECT_EQ(state->tool(), std::nullopt);
        EXPECT_TRUE(newLogLines().contains(QStringLiteral("selected ") + copy.label()));
    }
    EXPECT_EQ(state->undoStack().size(), 3);
    // One annotation plus three pastes make four; undo removes the last paste, leaving three.
    state->performUndo();
    EXPECT_EQ(state->annotations().size(), 3);

    for (int paste = 4; paste <= 16; ++paste)
        clipboard().pasteCopiedAnnotation();
    // These are pastes 4 to 16, yet the last lands 0.224 = 14 × 0.016 away, not 16 steps, so the
    // offset stops growing after fourteen steps.
    EXPECT_TRUE(pointsNear(state->annotations().last().start, {0.3 + 0.224, 0.5 - 0.224}, 1e-12));

    // A new copy continues from the paste count.
    const EditorAnnotation other = makeAnnotation(EditorTool::ellipse, {0.5, 0.5}, {0.6, 0.6});
    setAnnotations({other});
    // With the count set to 5, the next paste is the sixth step: 0.5 + 6 × 0.016 = 0.596 in x.
    state->setPasteCount(5);
    state->selection().selectAnnotation(other);
    clipboard().copySelectedAnnotation();
    clipboard().pasteCopiedAnnotation();
    EXPECT_TRUE(pointsNear(state->annotations().last().start, {0.5 + 6 * 0.016, 0.5 - 6 * 0.016}, 1e-12));

    // Deleting the copied annotation does not empty the clipboard.
    setAnnotations({});
    // The clipboard keeps its own copy, so pasting still works with the document empty.
    EXPECT_TRUE(clipboard().pasteCopiedAnnotation());
    EXPECT_EQ(state->annotations().size(), 1);
}

TEST_F(Clipboard, APastedCopyIsClampedPointByPoint)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.8, 0.5}, {0.99, 0.6});
    // Start: 0.8 + 0.016 = 0.816 and 0.5 − 0.016 = 0.484. The end's x, 0.99 + 0.016 = 1.006, is
    // clamped to 1.0 while the start keeps its move.
    const EditorAnnotation copy = clipboard().offsetAnnotationCopy(box, 0.016, -0.016);
    EXPECT_TRUE(pointsNear(copy.start, {0.816, 0.484}, 1e-12));
    // Narrowed, not shifted back.
    EXPECT_TRUE(pointsNear(copy.end, {1.0, 0.584}, 1e-12));

    const EditorAnnotation stroke = makePen({{0.5, 0.01}, {0.6, 0.05}, {0.7, 0.3}});
    const EditorAnnotation strokeCopy = clipboard().offsetAnnotationCopy(stroke, 0.016, -0.032);
    // Only the first point leaves the range: 0.01 − 0.032 = −0.022 clamps to 0.0. The others move
    // freely, e.g. 0.05 − 0.032 = 0.018.
    const QList<QPointF> expected{{0.516, 0.0}, {0.616, 0.018}, {0.716, 0.268}};
    for (qsizetype index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(pointsNear(strokeCopy.points->at(index), expected[index], 1e-12));

    // Lines reach into the padding while the background is shown: 46 points of 800.
    const QString wide = writeTestPng(context.screenshotFolder() + QStringLiteral("/Wide.png"), QSize(1000, 500));
    std::unique_ptr<EditorState> other = context.makeState(wide);
    other->setBackgroundAutoStyleEnabled(false);
    other->setBackgroundEnabled(true);
    other->setCanvasPadding(44);
    const EditorAnnotation line = makeAnnotation(EditorTool::line, {0.9, 0.5}, {1.0, 0.5});
    // The line's end, 1.0 + 0.2 = 1.2, is clamped at 1.046 instead of 1.0, while the box in the
    // same state is still clamped at 1.0.
    EXPECT_TRUE(pointsNear(other->clipboard().offsetAnnotationCopy(line, 0.2, 0).end, {1.046, 0.5}, 1e-12));
    EXPECT_TRUE(pointsNear(other->clipboard().offsetAnnotationCopy(box, 0.2, 0).end, {1.0, 0.6}, 1e-12));
}

TEST_F(Clipboard, DeleteRemovesOnlyThePrimaryWithOneUndoStep)
{
    const EditorAnnotation a = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.2, 0.2});
    const EditorAnnotation b = makeAnnotation(EditorTool::ellipse, {0.5, 0.5}, {0.6, 0.6});
    setAnnotations({a, b});
    state->selection().selectAnnotation(a);
    // Toggling b into the selection makes b the primary, and b is the one that gets deleted.
    state->selection().toggleAnnotationSelection(b);
    newLogLines();
    ASSERT_TRUE(clipboard().deleteSelectedAnnotation());
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(annotation(0).id, a.id);
    // The whole selection is cleared, including a, which stays in the document.
    EXPECT_TRUE(state->selectedAnnotationIDs().isEmpty());
    EXPECT_EQ(newLogLines(),
              QStringList({QStringLiteral("deleted ") + b.label(), QStringLiteral("selection cleared")}));
    // A single undo step brings b back.
    state->performUndo();
    EXPECT_EQ(state->annotations().size(), 2);
}
