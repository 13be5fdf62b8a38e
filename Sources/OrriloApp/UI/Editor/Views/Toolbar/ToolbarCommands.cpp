/*
 * Turns toolbar clicks into EditorState changes. Every tool activation ends any text-move session
 * first and resyncs the context popovers after the tool changes. Picking a drawing tool also
 * clears the selection. The outline and filled rectangle buttons share one tool and are told apart
 * by the fill flag. A colour is applied to the selected annotation as one undo step and also
 * becomes the current colour.
 */
#include "UI/Editor/Views/Toolbar/ToolbarCommands.h"

#include "Editor/State/EditorState.h"

#include <cmath>

namespace ToolbarCommands {

namespace {

// This is a per-channel tolerance on 0 … 1 components, about half of one 8-bit step (1/255 ≈
// 0.0039), so colours that differ only by rounding count as equal.
constexpr double colorTolerance = 0.002;
constexpr double transparentFillOpacity = 0.22;

void activateSelectTool(EditorState& state)
{
    state.endTextMoveSession(QStringLiteral("activateSelectTool"));
    state.setTool(std::nullopt);
    state.syncToolbarContextPopovers();
    emit state.cursorRequested(Qt::ArrowCursor);
}

void activateTool(EditorState& state, EditorTool tool, bool allowToggle)
{
    state.endTextMoveSession(QStringLiteral("activateTool"));
    state.setSelectedAnnotationIDs({});
    state.setSelectedAnnotationID(std::nullopt);
    // With allowToggle, clicking the active tool again leaves no tool, which is selection mode;
    // without it, the tool is always set.
    state.setTool(allowToggle && state.tool() == tool ? std::nullopt : std::optional<EditorTool>(tool));
    if (EditorTools::isStrokeTool(tool))
        state.setLineWidth(state.strokeToolLineWidth());
    state.syncToolbarContextPopovers();
}

} // namespace

void toggleOutlineShape(EditorState& state, EditorTool tool)
{
    if (state.tool() == tool && !state.shapeFillEnabled()) {
        activateSelectTool(state);
        return;
    }
    activateTool(state, tool, false);
    // Fill is turned off after activation, so moving from the filled rectangle to the outline
    // button gives an outline.
    state.setShapeFillEnabled(false);
}

void toggleFilledRectangle(EditorState& state)
{
    if (state.tool() == EditorTool::rectangle && state.shapeFillEnabled()) {
        activateSelectTool(state);
        return;
    }
    activateTool(state, EditorTool::rectangle, false);
    applyShapeFillPreset(state, ShapeFillPreset::fill);
}

void toggleTool(EditorState& state, EditorTool tool) { activateTool(state, tool, true); }

void applyShapeFillPreset(EditorState& state, ShapeFillPreset preset)
{
    if (preset == ShapeFillPreset::noFill) {
        state.setShapeFillEnabled(false);
        return;
    }
    const std::optional<EditorTool> tool = state.activePropertyTool();
    // With no active property tool, fill counts as applicable; a non-shape tool keeps fill enabled
    // but at opacity 0.
    const bool fillable = !tool || EditorTools::isShapeTool(*tool);
    state.setShapeFillEnabled(true);
    // For example, a rectangle with the fill preset gets opacity 1.0, and any other preset except
    // noFill gets 0.22.
    state.setShapeFillOpacity(!fillable ? 0 : preset == ShapeFillPreset::fill ? 1.0 : transparentFillOpacity);
}

void applyColor(EditorState& state, const QColor& color)
{
    const QColor converted = color.toRgb();
    if (const std::optional<EditorAnnotation> selected = state.selectedAnnotation();
        selected && !colorsMatch(selected->color, converted)) {
        // The snapshot is taken before the list is rewritten, and only when the colour really
        // differs, so choosing the same colour adds no undo step.
        state.pushUndoSnapshot();
        QList<EditorAnnotation> annotations = state.annotations();
        for (EditorAnnotation& annotation : annotations)
            if (annotation.id == selected->id)
                annotation.color = converted;
        state.setAnnotations(annotations);
        state.log(QStringLiteral("color changed for ") + selected->label());
    }
    if (!colorsMatch(state.selectedColor(), converted))
        state.setSelectedColor(converted);
}

bool colorsMatch(const QColor& first, const QColor& second)
{
    const QColor a = first.toRgb();
    const QColor b = second.toRgb();
    return std::abs(a.redF() - b.redF()) <= colorTolerance && std::abs(a.greenF() - b.greenF()) <= colorTolerance
           && std::abs(a.blueF() - b.blueF()) <= colorTolerance && std::abs(a.alphaF() - b.alphaF()) <= colorTolerance;
}

} // namespace ToolbarCommands
