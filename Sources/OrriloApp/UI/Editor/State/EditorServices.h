#pragma once

#include "UI/Editor/Input/EditorSystemInput.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class AnalyticsTracker;
class EditorInteractionLogger;
class QWidget;

// What every editor window uses from outside the editor. The logger and the tracker live as long
// as the application; the two functions reach the desktop and default to the platform's share
// picker and file manager; the system input reads the live modifier keys, pointer and time.
struct EditorServices
{
    EditorInteractionLogger& logger;
    AnalyticsTracker& analytics;
    // Shows the share picker for the files next to `anchor` (in `view`'s coordinates).
    std::function<void(const QStringList& filePaths, QWidget* view, const QRect& anchor, Qt::Edge preferredEdge)>
        presentSharePicker = defaultSharePicker;
    // Shows the file selected in the file manager.
    std::function<void(const QString& filePath)> revealInFileManager = defaultReveal;
    EditorSystemInput systemInput{};

    static void defaultSharePicker(const QStringList& filePaths, QWidget* view, const QRect& anchor,
                                   Qt::Edge preferredEdge);
    static void defaultReveal(const QString& filePath);
};
