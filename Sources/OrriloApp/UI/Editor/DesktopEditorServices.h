#pragma once

#include "Editor/State/EditorServices.h"

#include <QRect>

class AnalyticsTracker;
class QWidget;

// The editor's services as the desktop provides them: usage events go to the tracker, the share
// picker opens in the active window, the file manager shows a file, the active editor window is
// looked up among the application's windows, and the event monitors watch the whole application.
namespace DesktopEditorServices {

// Shows a share picker for the files next to `anchor` (in `view`'s coordinates).
using PresentInView =
    std::function<void(const QStringList& filePaths, QWidget* view, const QRect& anchor, Qt::Edge preferredEdge)>;

EditorServices make(EditorInteractionLogger& logger, AnalyticsTracker& analytics, const QString& downloadsFolder);

// Opens `present` in the application's active window at a point on the screen; false when no
// window is active.
EditorServices::PresentSharePicker sharePickerInActiveWindow(PresentInView present);

// The platform's live readings, the active editor window among them.
EditorSystemInput systemInput();

void presentPlatformSharePicker(const QStringList& filePaths, QWidget* view, const QRect& anchor,
                                Qt::Edge preferredEdge);
void revealInFileManager(const QString& filePath);
std::optional<qint64> activeEditorWindowNumber();
void installEventMonitors(EditorState& state);

} // namespace DesktopEditorServices
