#pragma once

#include "Editor/State/EditorSystemInput.h"
#include "Models/AnalyticsEventName.h"

#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class EditorInteractionLogger;
class EditorState;

// What every editor window uses from outside the editor. The logger lives as long as the
// application; the functions reach the desktop and the backend and are filled in by whoever makes
// the editor (the windows side fills the desktop's share picker, file manager and event monitors);
// the system input reads the live modifier keys, pointer and time.
struct EditorServices
{
    using TrackEvent = std::function<void(AnalyticsEventName event, const QMap<QString, QString>& metadata)>;
    using PresentSharePicker =
        std::function<bool(const QStringList& filePaths, const QPoint& globalAnchor, Qt::Edge preferredEdge)>;

    EditorInteractionLogger& logger;
    // Sends a usage event; may be called from any thread.
    TrackEvent track;
    // Shows the share picker for the files next to the point on the screen; false when there is no
    // window to show it from, and nothing was shown.
    PresentSharePicker presentSharePicker;
    // Shows the file selected in the file manager.
    std::function<void(const QString& filePath)> revealInFileManager;
    // Installs the application-wide monitors of keys, scrolling and drags leaving the canvas for one
    // editor; their tokens are kept in its state, which removes them when it goes.
    std::function<void(EditorState& state)> installEventMonitors;
    EditorSystemInput systemInput{};
    // Where a download of the edited image goes.
    QString downloadsFolder;
};
