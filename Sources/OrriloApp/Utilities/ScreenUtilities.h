#pragma once

#include <QtGlobal>
#include <optional>

class QScreen;

namespace ScreenUtilities {

// The screen under the pointer, else the main screen; null when there is no screen.
QScreen* activeScreen();
std::optional<quint32> displayID(const QScreen* screen);

} // namespace ScreenUtilities
