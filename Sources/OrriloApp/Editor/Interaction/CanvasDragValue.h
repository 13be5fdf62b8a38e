#pragma once

#include <QPointF>
#include <QSizeF>

// One event of the canvas's drag gesture: where the press was and where the pointer is now, in
// canvas points (origin top-left, y down).
struct CanvasDragValue
{
    QPointF startLocation;
    QPointF location;

    // The current location minus the start location.
    QSizeF translation() const { return QSizeF(location.x() - startLocation.x(), location.y() - startLocation.y()); }
};
