/*
 * Picks the screen under the pointer from the platform's list of screens, and pulls a screen's
 * free area inward so that it stays within whole pixels.
 */
#include "Utilities/ScreenUtilities.h"

#include "OrriloPlatform/Desktop/Screens.h"

#include <QScreen>

namespace ScreenUtilities {

QScreen* activeScreen()
{
    const QList<QScreen*> screens = Screens::all();
    QList<QRect> frames;
    for (const QScreen* screen : screens)
        frames.append(screen->geometry());
    // The frames are gathered in the screens' order, so the index found selects the matching
    // screen; -1 falls back to the main screen.
    const int index = Screens::indexOfFrameContaining(frames, Screens::pointerLocation());
    return index >= 0 ? screens.at(index) : Screens::main();
}

std::optional<quint32> displayID(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    return Screens::displayID(screen);
}

QRect availableArea(const QScreen& screen)
{
    const QRect area = screen.availableGeometry();
    // At a ratio of 1 points and pixels agree; otherwise each edge moves one point inward.
    return screen.devicePixelRatio() == 1 ? area : area.adjusted(1, 1, -1, -1);
}

} // namespace ScreenUtilities
