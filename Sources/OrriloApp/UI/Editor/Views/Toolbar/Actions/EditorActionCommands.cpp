/*
 * Carries out the toolbar's zoom and background actions on the editor state, and picks the colour
 * of a file command's status text.
 */
#include "UI/Editor/Views/Toolbar/Actions/EditorActionCommands.h"

#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/CanvasZoom.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/State/EditorState.h"

namespace EditorActionCommands {

namespace {

constexpr double limitMargin = 0.001;

} // namespace

void zoomIn(EditorState& state) { state.zoom().setCanvasZoom(state.canvasZoom() * CanvasZoom::stepFactor); }

void zoomOut(EditorState& state) { state.zoom().setCanvasZoom(state.canvasZoom() / CanvasZoom::stepFactor); }

bool canZoomIn(const EditorState& state) { return state.canvasZoom() < EditorState::maxCanvasZoom - limitMargin; }

bool canZoomOut(const EditorState& state) { return state.canvasZoom() > EditorState::minCanvasZoom + limitMargin; }

void toggleBackgroundInspector(EditorState& state)
{
    state.moveResize().endAnnotationInteraction();
    state.selection().clearSelectedAnnotation();
    state.toggleBackgroundInspector();
}

bool isSuccessMessage(const QString& message)
{
    // Only these exact texts count as a success; any other message, including an empty one, is
    // shown as a failure.
    return message == QLatin1String("Renamed") || message == QLatin1String("Cropped")
           || message == QLatin1String("Downloaded");
}

QColor statusColor(const QString& message)
{
    // The system's green and red.
    return isSuccessMessage(message) ? QColor(52, 199, 89) : QColor(255, 59, 48);
}

} // namespace EditorActionCommands
