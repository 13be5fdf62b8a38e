/*
 * Drives inline text entry on the fixture's editor. A session is armed at an image-fraction anchor
 * with beginInlineText, or opened on an existing text with beginInlineTextEditing. The typed value
 * is set on the state, and commitInlineTextIfNeeded turns it into an annotation. Tests check
 * trimming, undo steps and the style and colour taken at commit. They also check clamping of the
 * anchor with and without background padding, and the deferred focus request. The rest covers the
 * editing box's and floating text bar's geometry in canvas points.
 */
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "EditorGestureFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

namespace {

class InlineText : public EditorGestureFixture
{
protected:
    InlineTextEditing& inlineText() { return state->inlineText(); }

    // Types a new text at a point and commits it.
    void typeText(const QPointF& at, const QString& text, bool finalizeTool = false)
    {
        // The point is in image fractions and is clamped the same way a click would be.
        inlineText().beginInlineText(inlineText().clampedTextNormalized(at));
        state->setInlineTextValue(text);
        inlineText().commitInlineTextIfNeeded(finalizeTool);
    }
};

} // namespace

TEST_F(InlineText, ANewTextIsCreatedTrimmedWithOneUndoStepAndSelected)
{
    EditorTextStyle bold;
    bold.isBold = true;
    bold.fontSize = 40;
    state->setInlineTextDraftStyle(bold);
    state->setSelectedColor(Qt::red);
    newLogLines();
    inlineText().beginInlineText({0.25, 0.5});
    // Each new box raises the token. The first is 1 and a second begin makes it 2.
    EXPECT_EQ(state->inlineTextSelectAllToken(), 1);
    // The anchor is logged with three decimals.
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("inline text armed at 0.250,0.500")}));
    // Leading and trailing spaces and newlines are removed, while the blank line inside is kept.
    state->setInlineTextValue(QStringLiteral("  Hello\n\nWorld \n"));
    inlineText().commitInlineTextIfNeeded(false);

    ASSERT_EQ(state->annotations().size(), 1);
    const EditorAnnotation text = annotation(0);
    EXPECT_EQ(text.tool, EditorTool::text);
    EXPECT_EQ(text.text, QStringLiteral("Hello\n\nWorld"));
    // The start is the anchor as given.
    EXPECT_EQ(text.start, QPointF(0.25, 0.5));
    // 250 image points of an 800-point image.
    EXPECT_TRUE(pointsNear(text.end, {0.25 + 0.3125, 0.5}, 1e-12));
    // The line width takes the draft style's font size of 40.
    EXPECT_EQ(text.lineWidth, 40);
    EXPECT_EQ(text.textStyle, bold);
    EXPECT_EQ(text.color, QColor(Qt::red));
    EXPECT_EQ(state->selectedAnnotationID(), text.id);
    // Committing closes the session, so no anchor remains.
    EXPECT_FALSE(state->inlineTextAnchor());
    EXPECT_EQ(state->undoStack().size(), 1);
    // Creation, the selection of the new text, and the closing of the box, in that order.
    EXPECT_EQ(newLogLines(),
              QStringList({QStringLiteral("created ") + text.label(), QStringLiteral("selected ") + text.label(),
                           QStringLiteral("inline text canceled")}));

    // A later change of the draft style leaves the annotation as it is.
    state->selection().clearSelectedAnnotation();
    state->setTextBold(false);
    state->applyTextSize(12);
    // The annotation holds its own copy of the draft style, so later toolbar changes do not reach
    // it.
    EXPECT_EQ(annotation(0).textStyle, bold);
    EXPECT_EQ(annotation(0).lineWidth, 40);

    // The single undo step removes the text.
    state->performUndo();
    EXPECT_TRUE(state->annotations().isEmpty());
}

TEST_F(InlineText, BlankTextCreatesNothingAndAFinalizingCommitWithoutASessionDoesNothing)
{
    state->setTool(EditorTool::text);
    // A finalizing commit of blank text creates nothing, but still leaves the text tool for
    // selection mode.
    typeText({0.5, 0.5}, QStringLiteral(" \n\t "), true);
    EXPECT_TRUE(state->annotations().isEmpty());
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_EQ(state->tool(), std::nullopt);

    state->setTool(EditorTool::text);
    newLogLines();
    // With no open session, neither a finalizing commit nor a cancel changes the tool or logs
    // anything.
    inlineText().commitInlineTextIfNeeded(true);
    inlineText().cancelInlineText();
    EXPECT_EQ(state->tool(), EditorTool::text);
    EXPECT_TRUE(newLogLines().isEmpty());
}

TEST_F(InlineText, StartingANewBoxCommitsTheOneBeingTyped)
{
    inlineText().beginInlineText({0.1, 0.1});
    state->setInlineTextValue(QStringLiteral("First"));
    // Opening a second box commits the first, empties the typed value and moves the anchor.
    inlineText().beginInlineText({0.5, 0.5});
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(annotation(0).text, QStringLiteral("First"));
    EXPECT_EQ(state->inlineTextAnchor(), QPointF(0.5, 0.5));
    EXPECT_TRUE(state->inlineTextValue().isEmpty());
    EXPECT_EQ(state->inlineTextSelectAllToken(), 2);
}

TEST_F(InlineText, EditingUpdatesInPlaceAndRemovesEmptiedTextWithOneUndoStep)
{
    EditorAnnotation text = makeText({0.2, 0.2}, 0.4, QStringLiteral("Before"));
    text.color = Qt::blue;
    text.textStyle->isItalic = true;
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.6, 0.6}, {0.7, 0.7});
    setAnnotations({text, box});
    newLogLines();
    // Opening an existing text loads its anchor, width, value, style and colour, and selects it.
    inlineText().beginInlineTextEditing(text);
    EXPECT_EQ(state->editingTextAnnotationID(), text.id);
    EXPECT_EQ(state->inlineTextAnchor(), text.start);
    EXPECT_TRUE(qFuzzyCompare(*state->inlineTextWidthNormalized(), 0.4));
    EXPECT_EQ(state->inlineTextValue(), QStringLiteral("Before"));
    EXPECT_TRUE(state->inlineTextDraftStyle().isItalic);
    EXPECT_EQ(state->selectedColor(), QColor(Qt::blue));
    EXPECT_EQ(state->selectedAnnotationID(), text.id);
    EXPECT_EQ(newLogLines().last(), QStringLiteral("inline text edit ") + text.label());

    state->setInlineTextValue(QStringLiteral("After"));
    inlineText().commitInlineTextIfNeeded(false);
    ASSERT_EQ(state->annotations().size(), 2);
    // An edit keeps the annotation's id and place in the list.
    EXPECT_EQ(annotation(0).id, text.id);
    EXPECT_EQ(annotation(0).text, QStringLiteral("After"));
    EXPECT_EQ(state->undoStack().size(), 1);

    inlineText().beginInlineTextEditing(annotation(0));
    state->setInlineTextValue(QStringLiteral("   "));
    newLogLines();
    // Committing blank text over an edited annotation removes it as one more undo step and clears
    // the selection.
    inlineText().commitInlineTextIfNeeded(false);
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(annotation(0).id, box.id);
    EXPECT_EQ(state->undoStack().size(), 2);
    EXPECT_FALSE(state->selectedAnnotationID());
    EXPECT_EQ(newLogLines(),
              QStringList({QStringLiteral("removed empty edited text ") + text.label(),
                           QStringLiteral("selection cleared"), QStringLiteral("inline text canceled")}));
    // Undo brings back the annotation with its last text, "After".
    state->performUndo();
    ASSERT_EQ(state->annotations().size(), 2);
    EXPECT_EQ(annotation(0).text, QStringLiteral("After"));

    // Only text annotations open.
    inlineText().beginInlineTextEditing(box);
    EXPECT_FALSE(state->inlineTextAnchor());
}

TEST_F(InlineText, CommittingAnUnchangedEditTakesNoUndoStepAndKeepsRedo)
{
    const EditorAnnotation text = makeText({0.2, 0.2}, 0.4, QStringLiteral("Same"));
    setAnnotations({text});
    // Snapshot, change, then undo, so the redo stack holds one entry before the edit starts.
    state->pushUndoSnapshot();
    setAnnotations({text, makeAnnotation(EditorTool::line, {0.1, 0.1}, {0.2, 0.2})});
    state->performUndo();
    ASSERT_EQ(state->redoStack().size(), 1);

    inlineText().beginInlineTextEditing(annotation(0));
    newLogLines();
    // An unchanged commit still logs "updated", but adds no undo step and keeps the redo entry.
    inlineText().commitInlineTextIfNeeded(false);
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_EQ(state->redoStack().size(), 1);
    EXPECT_EQ(newLogLines().first(), QStringLiteral("updated ") + text.label());

    // A stored width of 0.0001 or less is committed with the default width: that is a change.
    EditorAnnotation narrow = makeText({0.2, 0.2}, 0.00005, QStringLiteral("Narrow"));
    setAnnotations({narrow});
    inlineText().beginInlineTextEditing(narrow);
    // A width at or below the limit opens as no stored width.
    EXPECT_FALSE(state->inlineTextWidthNormalized());
    inlineText().commitInlineTextIfNeeded(false);
    // The default width of 0.3125 is added to the start's x.
    EXPECT_TRUE(pointsNear(annotation(0).end, {0.2 + 0.3125, 0.2}, 1e-12));
    EXPECT_EQ(state->undoStack().size(), 1);
}

TEST_F(InlineText, AnAnnotationDeletedWhileEditedComesBackAsANewOne)
{
    const EditorAnnotation text = makeText({0.2, 0.2}, 0.4, QStringLiteral("Gone"));
    setAnnotations({text});
    inlineText().beginInlineTextEditing(text);
    // The edited annotation is removed while its box is open.
    setAnnotations({});
    inlineText().commitInlineTextIfNeeded(false);
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_NE(annotation(0).id, text.id);
    EXPECT_EQ(annotation(0).text, QStringLiteral("Gone"));
}

TEST_F(InlineText, TextStaysOnTheImageOrReachesIntoThePadding)
{
    // The right edge with the background off: the box has no stored width left.
    state->setTool(EditorTool::text);
    // The click is 0.001 canvas points inside the right edge, or 0.001 / 800 = 0.00000125 of the
    // width, so the anchor's x is within 1e-5 of 1.0.
    click(canvas(1.0, 0.5) - QPointF(0.001, 0));
    ASSERT_TRUE(state->inlineTextAnchor());
    EXPECT_NEAR(state->inlineTextAnchor()->x(), 1.0, 1e-5);
    state->setInlineTextValue(QStringLiteral("Edge"));
    inlineText().commitInlineTextIfNeeded(true);
    ASSERT_EQ(state->annotations().size(), 1);
    // The end is held at the image's right edge.
    EXPECT_EQ(annotation(0).end.x(), 1.0);

    // A 1000 x 500 image, so a margin in points is twice as large a fraction of the height as of
    // the width.
    const QString wide = writeTestPng(context.screenshotFolder() + QStringLiteral("/Wide.png"), QSize(1000, 500));
    std::unique_ptr<EditorState> other = context.makeState(wide);
    other->setBackgroundAutoStyleEnabled(false);
    other->setBackgroundEnabled(true);
    const struct
    {
        double padding;
        double margin;
    } cases[] = {{44, 0.046}, {0, 0.01}};
    for (const auto& each : cases) {
        other->setCanvasPadding(each.padding);
        EXPECT_TRUE(
            pointsNear(other->inlineText().clampedTextNormalized({2, -2}), {1 + each.margin, -2 * each.margin}, 1e-12));
    }
    other->setBackgroundEnabled(false);
    // With the background off, the point is clamped to the image: (2, -2) becomes (1, 0).
    EXPECT_EQ(other->inlineText().clampedTextNormalized({2, -2}), QPointF(1, 0));
}

TEST_F(InlineText, TheBoxTakesTheFocusOnTheNextTurnUnlessItClosedMeanwhile)
{
    inlineText().beginInlineText({0.5, 0.5});
    EXPECT_FALSE(state->isInlineTextFocused());
    // Focus is requested for a later turn of the event loop, not at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->isInlineTextFocused(); }));

    inlineText().beginInlineText({0.3, 0.3});
    // The cancel comes before the deferred request has run, so that request finds the box closed.
    inlineText().cancelInlineText();
    EXPECT_FALSE(state->isInlineTextFocused());
    // The deferred request has run: a later timer of the same kind has fired.
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }));
    EXPECT_FALSE(state->isInlineTextFocused());
}

TEST_F(InlineText, TheBoxFrameFollowsTheDisplayScaleAndTheStoredWidth)
{
    const struct
    {
        const char* name;
        QRectF imageRect;
        std::optional<double> storedWidth;
        double expectedWidth;
    } cases[] = {
        {"half size", QRectF(0, 0, 400, 300), std::nullopt, 125},
        {"a fifth", QRectF(0, 0, 160, 120), std::nullopt, 80},
        {"no image rectangle", QRectF(), std::nullopt, 250},
        {"narrow stored width", QRectF(0, 0, 400, 300), 0.05, 80},
        {"stored width", QRectF(0, 0, 400, 300), 0.3, 120},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        state->setInlineTextWidthNormalized(each.storedWidth);
        const QRectF frame = inlineText().inlineTextEditorFrame({0.5, 0.5}, each.imageRect, canvasSize);
        EXPECT_DOUBLE_EQ(frame.width(), each.expectedWidth);
        // The box's corner sits at the anchor in canvas points.
        EXPECT_EQ(frame.topLeft(), QPointF(each.imageRect.left() + 0.5 * each.imageRect.width(),
                                           each.imageRect.top() + 0.5 * each.imageRect.height()));
        EXPECT_GE(frame.height(), 34);
    }
    // A long line wraps and makes the box taller; its corner stays.
    state->setInlineTextWidthNormalized(0.2);
    const QRectF empty = inlineText().inlineTextEditorFrame({0.1, 0.1}, imageRect, canvasSize);
    state->setInlineTextValue(QStringLiteral("A line long enough to wrap several times in a narrow box"));
    const QRectF wrapped = inlineText().inlineTextEditorFrame({0.1, 0.1}, imageRect, canvasSize);
    // Wrapping in a 0.2-wide box more than doubles its height.
    EXPECT_GT(wrapped.height(), empty.height() * 2);
    EXPECT_EQ(wrapped.topLeft(), empty.topLeft());

    const QString unreadable = context.screenshotFolder() + QStringLiteral("/Missing.png");
    std::unique_ptr<EditorState> missing = context.makeState(unreadable);
    // A state whose screenshot cannot be read still gives the 250-point default width.
    EXPECT_EQ(missing->inlineText().inlineTextEditorFrame({0, 0}, imageRect, canvasSize).width(), 250);
}

TEST_F(InlineText, TheFloatingBarSitsAboveTheTextElseBelowAndInsideTheCanvas)
{
    // With no selected text and no open box, neither rectangle exists.
    EXPECT_FALSE(inlineText().currentTextTargetRect(imageRect, canvasSize));
    EXPECT_FALSE(inlineText().floatingTextMenuFrame(imageRect, canvasSize));

    const EditorAnnotation low = makeText({0.5, 0.5}, 0.3, QStringLiteral("Low"));
    const EditorAnnotation high = makeText({0.0, 0.0}, 0.1, QStringLiteral("High"));
    setAnnotations({low, high});
    state->selection().selectAnnotation(low);
    const QRectF target = *inlineText().currentTextTargetRect(imageRect, canvasSize);
    // The target reaches 4 points beyond the text's anchor.
    EXPECT_EQ(target.topLeft(), canvas(0.5, 0.5) - QPointF(4, 4));
    EXPECT_EQ(*inlineText().floatingTextMenuFrame(imageRect, canvasSize),
              QRectF(target.center().x() - 260, target.top() - 38 - 22, 520, 44));

    // Near the top-left corner: below the text, and no closer to the side than 268 points.
    state->selection().selectAnnotation(high);
    const QRectF highTarget = *inlineText().currentTextTargetRect(imageRect, canvasSize);
    EXPECT_EQ(*inlineText().floatingTextMenuFrame(imageRect, canvasSize),
              QRectF(268 - 260, highTarget.bottom() + 38 - 22, 520, 44));

    // An open box is the target.
    inlineText().beginInlineText({0.2, 0.7});
    // An open box's frame replaces the selected text as the target.
    EXPECT_EQ(*inlineText().currentTextTargetRect(imageRect, canvasSize),
              inlineText().inlineTextEditorFrame({0.2, 0.7}, imageRect, canvasSize));
}
