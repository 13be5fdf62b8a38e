#pragma once

#include <QRect>
#include <QtGlobal>
#include <optional>

class QScreen;

namespace ScreenUtilities {

// The screen under the pointer, else the main screen; null when there is no screen.
QScreen* activeScreen();
std::optional<quint32> displayID(const QScreen* screen);
// The screen's free area (less its panels) in points, wholly inside the free area in pixels: where
// a scale leaves half points, Qt rounds each edge to the nearest point, which may lie past it.
QRect availableArea(const QScreen& screen);

} // namespace ScreenUtilities
