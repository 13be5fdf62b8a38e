/*
 * Fills an EditorServices value with desktop implementations. make wires usage tracking, the share
 * picker, revealing a file in the file manager, event monitor installation and the live system
 * readings, and copies the downloads folder. The share picker is wrapped so that a point on the
 * screen becomes a one-pixel anchor in the active window.
 */
#include "UI/Editor/DesktopEditorServices.h"

#include "Services/AnalyticsTracker.h"
#include "UI/Editor/Input/EditorEventMonitors.h"
#include "UI/Editor/Input/EditorWindowLookup.h"

#include "OrriloPlatform/Desktop/Workspace.h"
#include "OrriloPlatform/Windows/SharePicker.h"

#include <QApplication>
#include <QWidget>

namespace DesktopEditorServices {

EditorServices make(EditorInteractionLogger& logger, AnalyticsTracker& analytics, const QString& downloadsFolder)
{
    EditorServices services{logger};
    // The lambda captures the tracker by reference, so the tracker must outlive every copy of the
    // services.
    services.track = [&analytics](AnalyticsEventName event, const QMap<QString, QString>& metadata) {
        analytics.track(event, metadata);
    };
    services.presentSharePicker = sharePickerInActiveWindow(presentPlatformSharePicker);
    services.revealInFileManager = revealInFileManager;
    services.installEventMonitors = installEventMonitors;
    services.systemInput = systemInput();
    services.downloadsFolder = downloadsFolder;
    return services;
}

EditorSystemInput systemInput()
{
    EditorSystemInput input;
    input.keyWindowNumber = activeEditorWindowNumber;
    return input;
}

EditorServices::PresentSharePicker sharePickerInActiveWindow(PresentInView present)
{
    // The presenter is moved into the closure, so each returned picker owns its own copy.
    return [present = std::move(present)](const QStringList& filePaths, const QPoint& globalAnchor,
                                          Qt::Edge preferredEdge) {
        QWidget* window = QApplication::activeWindow();
        if (!window)
            return false;
        // Turns the screen point into a 1 by 1 rectangle in the window's coordinates. A window at
        // (100, 50) and an anchor at (300, 200) give (200, 150).
        present(filePaths, window, QRect(window->mapFromGlobal(globalAnchor), QSize(1, 1)), preferredEdge);
        return true;
    };
}

void presentPlatformSharePicker(const QStringList& filePaths, QWidget* view, const QRect& anchor,
                                Qt::Edge preferredEdge)
{
    SharePicker(filePaths).show(view, anchor, preferredEdge);
}

void revealInFileManager(const QString& filePath) { Workspace::activateFileViewerSelecting({filePath}); }

std::optional<qint64> activeEditorWindowNumber()
{
    // Reads the active window at call time, so each call reflects the current focus rather than
    // the focus when the services were made.
    return EditorWindowLookup::editorWindowNumber(QApplication::activeWindow());
}

void installEventMonitors(EditorState& state)
{
    EditorEventMonitors monitors(state);
    monitors.installKeyboardMonitorIfNeeded();
    monitors.installTrackpadPanMonitorIfNeeded();
    monitors.installMouseUpMonitorsIfNeeded();
}

} // namespace DesktopEditorServices
