#pragma once

#include "Models/DisplayPosition.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the island's panel goes on a screen, in Qt's global coordinates (origin top-left, y down).
namespace IslandPlacement {

constexpr double cornerInset = 12;

// Where the island may go on a screen: the screen's work area, or the whole screen where the work
// area cannot hold a frame of `frameSize` (an area published empty, off the screen or a sliver).
QRectF placementArea(const QRectF& workArea, const QRectF& screenFrame, QSizeF frameSize);

// The square of `side` whose frame (the square grown by the window manager's `frameExtents`) sits
// 12 points in from the bottom-right corner of the available area; on an area too small for it the
// right and top edges win.
QRectF desiredFrame(const QRectF& availableArea, double side, const QMarginsF& frameExtents = {});

// The origin of a dragged panel of `size`, kept inside the available area (right and top win).
QPointF clampedOrigin(QPointF origin, QSizeF size, const QRectF& availableArea);

// A panel frame as a stored position: its bottom-left corner, measured from the bottom-left corner
// of the primary screen with y growing upwards.
DisplayPosition storedPosition(const QRectF& frame, const QRectF& primaryScreenFrame);

} // namespace IslandPlacement
