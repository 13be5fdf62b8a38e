#pragma once

#include "Editor/Interaction/EditorEventWindow.h"

#include <QPointF>

// A scroll-wheel or two-finger scroll event, seen by the application's event monitor.
struct ScrollWheelEvent
{
    EditorEventWindow window;
    // Pixel-precise deltas, as a touchpad delivers; a notched wheel has none.
    bool hasPreciseScrollingDeltas = false;
    // The event belongs to a scroll gesture or its momentum.
    bool hasPhase = false;
    // The device reports the deltas inverted (natural scrolling).
    bool isDirectionInvertedFromDevice = false;
    // In points; positive y scrolls up (the content moves down), positive x scrolls left.
    QPointF scrollingDelta;
};
