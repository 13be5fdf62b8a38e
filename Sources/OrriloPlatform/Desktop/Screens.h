#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>

class QScreen;

// Screens and the pointer, in Qt's global coordinates (origin top-left, y down).
namespace Screens {

QList<QScreen*> all();
// The screen holding the focused window, else the primary screen; null when there is none.
QScreen* main();
QPoint pointerLocation();
// A stable identifier for a screen: FNV-1a (32 bit) of its name, so it survives restarts.
quint32 displayID(const QScreen* screen);
quint32 displayIDForName(const QString& screenName);
// A point in device pixels, as X11 and the trays that report clicks give it, in Qt's coordinates,
// which a desktop scale makes smaller: each screen keeps its top-left corner, and the rest is
// divided by its pixel ratio. `screens` gives each screen's geometry in Qt's coordinates and its
// pixel ratio. The point as it is where no screen holds it.
QPoint fromDevicePixels(QPoint point, const QList<QPair<QRect, qreal>>& screens);
// The same with the screens there are now.
QPoint fromDevicePixels(QPoint point);
// Index of the first frame that holds the point (left and top edges inside, right and bottom
// outside), or -1.
int indexOfFrameContaining(const QList<QRect>& frames, QPoint point);

} // namespace Screens
