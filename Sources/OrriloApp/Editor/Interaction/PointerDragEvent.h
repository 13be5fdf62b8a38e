#pragma once

#include "Editor/Interaction/EditorEventWindow.h"

#include <QPointF>

// A mouse movement with the left button held, seen by the application's event monitor.
struct PointerDragEvent
{
    EditorEventWindow window;
    // The pointer in screen points (origin top-left, y down).
    QPointF screenLocation;
};
