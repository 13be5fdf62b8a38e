/*
 * Default desktop hooks for EditorServices: the platform's share picker for the given files at the
 * anchor, and the file manager showing one file selected.
 */
#include "UI/Editor/State/EditorServices.h"

#include "OrriloPlatform/Desktop/Workspace.h"
#include "OrriloPlatform/Windows/SharePicker.h"

void EditorServices::defaultSharePicker(const QStringList& filePaths, QWidget* view, const QRect& anchor,
                                        Qt::Edge preferredEdge)
{
    SharePicker(filePaths).show(view, anchor, preferredEdge);
}

void EditorServices::defaultReveal(const QString& filePath) { Workspace::activateFileViewerSelecting({filePath}); }
