#pragma once

#include <QColor>
#include <QString>

class EditorState;

// What the toolbar's action group does to the editor and how it shows the outcome.
namespace EditorActionCommands {

// One zoom step in or out (x or / 1.15), held to the editor's zoom range.
void zoomIn(EditorState& state);
void zoomOut(EditorState& state);
// The zoom buttons are disabled as soon as the zoom sits at its limit.
bool canZoomIn(const EditorState& state);
bool canZoomOut(const EditorState& state);
// Finishes any move or resize, clears the selection, then shows or hides the inspector.
void toggleBackgroundInspector(EditorState& state);

// The status texts of the file commands.
bool isSuccessMessage(const QString& message);
// Green for a success ("Renamed", "Cropped", "Downloaded"), red for a failure.
QColor statusColor(const QString& message);

} // namespace EditorActionCommands
