#pragma once

#include "Models/ScreenshotItem.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QMimeData;

// Starts file drags of screenshots out of the application. A dropped screenshot is always copied.
namespace DragDropProvider {

struct DragContext
{
    QPointer<QWidget> window;
    // In the window's coordinates.
    QPoint point;
};

// Starts a drag of the items' files that still exist; false when there is nothing to drag or no
// window to drag from. The drag runs after this returns; `onSessionEnded` is called once, later,
// on the GUI thread, when the drag is over.
bool beginDraggingSession(const QList<ScreenshotItem>& items, std::function<void()> onSessionEnded = {});

// Where a drag starts: the window of the last mouse press or move in the application, else the
// visible window under the pointer, else the active window.
std::optional<DragContext> resolveDragContext();
// Origins of the dragged images around the point: shifted by 4 points more per file, up to 16.
QPoint imageOffset(int index);
QMimeData* mimeDataFor(const QStringList& filePaths);
// The image one file shows while it is dragged: its picture fitted into 64 x 64 pixels, else the
// icon of its kind.
QImage dragImage(const QString& path);

} // namespace DragDropProvider
