#pragma once

#include "Editor/Model/EditorTool.h"
#include "Editor/Model/ShapeFillPreset.h"

#include <QColor>

class EditorState;

// What the toolbar's tool and style controls do to the editor's state.
namespace ToolbarCommands {

// The outline rectangle and outline ellipse buttons: back to selection mode when that outline
// shape is already active; otherwise the shape's tool (without toggling) with the fill off.
void toggleOutlineShape(EditorState& state, EditorTool tool);
// The filled rectangle button: back to selection mode when the filled rectangle is active;
// otherwise the rectangle with the opaque fill.
void toggleFilledRectangle(EditorState& state);
// Every other tool button: the tool, or selection mode when it is already active.
void toggleTool(EditorState& state, EditorTool tool);
void applyShapeFillPreset(EditorState& state, ShapeFillPreset preset);
// A colour chosen in the palette or the colour well.
void applyColor(EditorState& state, const QColor& color);
bool colorsMatch(const QColor& first, const QColor& second);

} // namespace ToolbarCommands
