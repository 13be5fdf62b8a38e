#pragma once

#include "Models/DisplayPosition.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the island's panel goes on a screen, in Qt's global coordinates (origin top-left, y down).
namespace IslandPlacement {

constexpr double cornerInset = 12;

// The square of `side` 12 points in from the bottom-right corner of the screen's available area;
// on an area too small for it the right and top edges win.
QRectF desiredFrame(const QRectF& availableArea, double side);

// The origin of a dragged panel of `size`, kept inside the available area (right and top win).
QPointF clampedOrigin(QPointF origin, QSizeF size, const QRectF& availableArea);

// A panel frame as a stored position: its bottom-left corner, measured from the bottom-left corner
// of the primary screen with y growing upwards.
DisplayPosition storedPosition(const QRectF& frame, const QRectF& primaryScreenFrame);

} // namespace IslandPlacement
