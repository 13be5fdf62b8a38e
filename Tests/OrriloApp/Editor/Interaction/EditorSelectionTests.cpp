/*
 * Checks the editor selection against three annotations: a filled green rectangle, a red ellipse
 * listed after it that overlaps it, and a blue line along the bottom. Tests click at image
 * fractions, toggle membership and select annotations directly. They then read back the selected
 * IDs, the primary ID, the toolbar style and tool, the undo stack and the log lines. They show
 * that selecting loads an annotation's style into the toolbar and that a new colour goes to the
 * primary alone. They also show that fill presets change toolbar settings without an undo step.
 */
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Model/EditorColors.h"
#include "EditorGestureFixture.h"

#include <QSet>

namespace {

// The annotations are set in the order lower, upper, line, so index 1 is the later one where it
// overlaps index 0.
class Selection : public EditorGestureFixture
{
protected:
    Selection()
    {
        // The rectangle spans 0.2 to 0.6 and the ellipse 0.4 to 0.8, so (0.5, 0.5) lies in both.
        // The last argument becomes the line width, as the style test reads back 9 and 3.
        lower = makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.6, 0.6}, 3);
        lower.color = EditorColors::systemGreen();
        lower.fillEnabled = true;
        lower.fillOpacity = 0.22;
        upper = makeAnnotation(EditorTool::ellipse, {0.4, 0.4}, {0.8, 0.8}, 9);
        upper.color = EditorColors::systemRed();
        // The line runs at y 0.9 from x 0.1 to 0.5, below both shapes, so (0.3, 0.9) hits only the
        // line.
        line = makeAnnotation(EditorTool::line, {0.1, 0.9}, {0.5, 0.9}, 6);
        line.color = EditorColors::systemBlue();
        setAnnotations({lower, upper, line});
    }

    EditorSelection& selection() { return state->selection(); }

    // These copies are taken before setAnnotations, so their ids and labels match the state's
    // entries.
    EditorAnnotation lower, upper, line;
};

} // namespace

TEST_F(Selection, ClicksSelectTheTopmostAndShiftTogglesMembership)
{
    // A script of clicks: where, with which modifiers, and the selection after it.
    const struct
    {
        // The name is passed to SCOPED_TRACE so a failure reports which step broke.
        const char* name;
        QPointF at;
        Qt::KeyboardModifiers modifiers;
        // Indices into the list lower, upper, line.
        QList<int> selected;
        // -1 means no primary is expected.
        int primary;
    } steps[] = {
        {"the overlap selects the later one", {0.5, 0.5}, {}, {1}, 1},
        {"a Command-click is a plain click", {0.3, 0.3}, Qt::ControlModifier, {0}, 0},
        {"Shift adds", {0.3, 0.9}, Qt::ShiftModifier, {0, 2}, 2},
        {"Shift on empty canvas keeps the selection", {0.95, 0.1}, Qt::ShiftModifier, {0, 2}, 2},
        {"Shift adds a third", {0.7, 0.7}, Qt::ShiftModifier, {0, 1, 2}, 1},
        {"Shift removes the primary: the topmost remaining one leads", {0.7, 0.7}, Qt::ShiftModifier, {0, 2}, 2},
        {"Shift removes another member", {0.3, 0.3}, Qt::ShiftModifier, {2}, 2},
        {"Shift removes the last one", {0.3, 0.9}, Qt::ShiftModifier, {}, -1},
        {"a plain click on empty canvas clears", {0.95, 0.1}, {}, {}, -1},
    };
    // Mirrors the order given to setAnnotations, so a step's indices name the same annotations.
    const QList<EditorAnnotation> all{lower, upper, line};
    // Steps share one selection and run in order, so each row expects what the rows above left.
    // For example, the two Shift clicks at (0.7, 0.7) first add the ellipse as primary, then
    // remove it and leave index 2 leading.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        context.input.modifiers = step.modifiers;
        selection().handleCanvasClick(canvas(step.at), imageRect);
        QSet<QUuid> expected;
        for (const int index : step.selected)
            expected.insert(all[index].id);
        EXPECT_EQ(state->selectedAnnotationIDs(), expected);
        // A primary of -1 is compared against nullopt.
        EXPECT_EQ(state->selectedAnnotationID(), step.primary < 0 ? std::nullopt : std::optional(all[step.primary].id));
    }
}

TEST_F(Selection, TogglingLogsAddedRemovedOrCleared)
{
    selection().selectAnnotation(lower);
    // Drops the lines written by the plain select, so the next read holds only the toggle's lines.
    newLogLines();
    selection().toggleAnnotationSelection(lower);
    // Toggling off the sole member logs a clear, not a removal.
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("selection cleared")}));
    selection().toggleAnnotationSelection(upper);
    selection().toggleAnnotationSelection(line);
    // Removing one of two members logs "removed", since the line is still selected.
    selection().toggleAnnotationSelection(upper);
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("selection added ") + upper.label(),
                                          QStringLiteral("selection added ") + line.label(),
                                          QStringLiteral("selection removed ") + upper.label()}));
}

TEST_F(Selection, SelectingLoadsTheStyleIntoTheToolbar)
{
    selection().selectAnnotation(upper);
    EXPECT_EQ(state->selectedColor(), EditorColors::systemRed());
    EXPECT_EQ(state->lineWidth(), 9);
    // One width fills both the current line width and the stroke tool's width.
    EXPECT_EQ(state->strokeToolLineWidth(), 9);
    EXPECT_FALSE(state->shapeFillEnabled());
    // A fill opacity of 0 leaves the toolbar's opacity as it is.
    EXPECT_EQ(state->shapeFillOpacity(), 1.0);

    selection().selectAnnotation(lower);
    EXPECT_TRUE(state->shapeFillEnabled());
    // The rectangle's 0.22 replaces the toolbar's 1.0.
    EXPECT_EQ(state->shapeFillOpacity(), 0.22);
    EXPECT_EQ(state->lineWidth(), 3);

    // Widths are held to 1 ... 20.
    const EditorAnnotation wide = makeAnnotation(EditorTool::line, {0.1, 0.1}, {0.2, 0.2}, 35);
    const EditorAnnotation thin = makeAnnotation(EditorTool::arrow, {0.1, 0.1}, {0.2, 0.2}, 0.5);
    setAnnotations({lower, upper, line, wide, thin});
    selection().selectAnnotation(wide);
    // 35 is cut to the top of the range and 0.5 raised to the bottom.
    EXPECT_EQ(state->lineWidth(), 20);
    selection().selectAnnotation(thin);
    EXPECT_EQ(state->lineWidth(), 1);

    // Selecting the sole selection again logs nothing but loads the style again.
    selection().selectAnnotation(upper);
    // Changing the toolbar colour shows that the repeated select reloads the red.
    state->setSelectedColor(Qt::black);
    newLogLines();
    selection().selectAnnotation(upper);
    EXPECT_TRUE(newLogLines().isEmpty());
    EXPECT_EQ(state->selectedColor(), EditorColors::systemRed());

    EditorAnnotation text = makeText({0.1, 0.1}, 0.2, QStringLiteral("Styled"));
    text.textStyle->isBold = true;
    text.textStyle->fontSize = 40;
    setAnnotations({text});
    selection().selectAnnotation(text);
    // A text annotation's style is copied into the inline text draft.
    EXPECT_EQ(state->inlineTextDraftStyle(), *text.textStyle);
}

TEST_F(Selection, ToolsAndTheSelectTool)
{
    selection().selectAnnotation(upper);
    state->setStrokeToolLineWidth(12);
    // With true, switching to a tool clears the selection and takes the width from the stroke
    // tool's 12, not from the ellipse's 9.
    selection().activateTool(EditorTool::arrow, true);
    EXPECT_EQ(state->tool(), EditorTool::arrow);
    EXPECT_TRUE(state->selectedAnnotationIDs().isEmpty());
    EXPECT_EQ(state->lineWidth(), 12);

    // Pressing the active tool again toggles back to selection mode and still restores the width.
    state->setLineWidth(4);
    selection().activateTool(EditorTool::arrow, true);
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_EQ(state->lineWidth(), 4);
    selection().activateTool(EditorTool::pen, false);
    // With false, pressing the active pen again keeps the pen.
    selection().activateTool(EditorTool::pen, false);
    EXPECT_EQ(state->tool(), EditorTool::pen);

    selection().selectAnnotation(lower);
    // Returning to selection mode this way keeps the current selection.
    selection().activateSelectTool();
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_EQ(state->selectedAnnotationID(), lower.id);
}

TEST_F(Selection, TheFilledRectangleButtonAndTheFillPresets)
{
    selection().activateTool(EditorTool::rectangle, false);
    state->setShapeFillOpacity(0.5);
    state->setShapeFillEnabled(false);
    // Turns the fill on and raises the opacity from 0.5 to 1.0. A second press, with the rectangle
    // active, leaves for selection mode.
    selection().activateFilledRectangleTool();
    EXPECT_EQ(state->tool(), EditorTool::rectangle);
    EXPECT_TRUE(state->shapeFillEnabled());
    EXPECT_EQ(state->shapeFillOpacity(), 1.0);
    selection().activateFilledRectangleTool();
    EXPECT_EQ(state->tool(), std::nullopt);

    selection().applyShapeFillPreset(ShapeFillPreset::transparent, EditorTool::ellipse);
    EXPECT_TRUE(state->shapeFillEnabled());
    // The transparent preset sets the opacity to 0.22.
    EXPECT_EQ(state->shapeFillOpacity(), 0.22);
    selection().applyShapeFillPreset(ShapeFillPreset::noFill, EditorTool::ellipse);
    EXPECT_FALSE(state->shapeFillEnabled());
    // No fill turns the fill off but leaves the opacity at 0.22.
    EXPECT_EQ(state->shapeFillOpacity(), 0.22);
    EXPECT_TRUE(state->undoStack().isEmpty());
}

TEST_F(Selection, ColoursRecolourOnlyThePrimaryAndMatchWithinATolerance)
{
    const QColor green = EditorColors::systemGreen();
    // The primary's own colour takes no undo step.
    selection().selectAnnotation(lower);
    newLogLines();
    // A red channel 0.001 away still counts as the same colour.
    selection().applyColor(QColor::fromRgbF(green.redF() + 0.001f, green.greenF(), green.blueF()));
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_TRUE(newLogLines().isEmpty());

    // With three selected, only the primary changes.
    selection().toggleAnnotationSelection(line);
    // Toggled in last, upper becomes the primary and is the one recoloured.
    selection().toggleAnnotationSelection(upper);
    selection().applyColor(Qt::magenta);
    EXPECT_EQ(annotation(1).color, QColor(Qt::magenta));
    EXPECT_EQ(annotation(0).color, green);
    EXPECT_EQ(annotation(2).color, EditorColors::systemBlue());
    EXPECT_EQ(state->selectedColor(), QColor(Qt::magenta));
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_EQ(newLogLines().last(), QStringLiteral("color changed for ") + upper.label());

    // With nothing selected, only the toolbar colour changes.
    selection().clearSelectedAnnotation();
    selection().applyColor(Qt::yellow);
    EXPECT_EQ(state->selectedColor(), QColor(Qt::yellow));
    // Still the single step from the magenta change.
    EXPECT_EQ(state->undoStack().size(), 1);

    const struct
    {
        QColor other;
        bool matches;
    } cases[] = {
        {QColor::fromRgbF(0.501f, 0.301f, 0.201f, 1.0f), true},
        {QColor::fromRgbF(0.503f, 0.3f, 0.2f, 1.0f), false},
        {QColor::fromRgbF(0.5f, 0.3f, 0.2f, 0.99f), false},
        {QColor(), false},
    };
    const QColor base = QColor::fromRgbF(0.5f, 0.3f, 0.2f, 1.0f);
    for (const auto& each : cases)
        EXPECT_EQ(EditorSelection::colorsMatch(base, each.other), each.matches);
    // Two invalid colours match each other.
    EXPECT_TRUE(EditorSelection::colorsMatch(QColor(), QColor()));
}
