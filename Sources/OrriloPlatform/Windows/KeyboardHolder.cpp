#include "OrriloPlatform/Windows/KeyboardHolder.h"

namespace KeyboardHolder {

Decision decide(Situation situation, const Circumstances& circumstances)
{
    const Decision unchanged;
    const Decision island{Holder::island, Request::now};
    // Where a window closes, the window manager picks a holder of its own as well.
    const Decision islandKept{Holder::island, Request::nowAndKept};
    switch (situation) {
    case Situation::newScreenshotShown:
        // Return in the onboarding presses its button, not the island's rename.
        return circumstances.keptElsewhere ? unchanged : island;
    case Situation::pointerMovedOntoIsland:
        return circumstances.islandShown ? island : unchanged;
    case Situation::pointerStillOnIsland:
        // The window that opened keeps what it was given; one that closed hands it back below.
        return unchanged;
    case Situation::windowOpenedByUser:
    case Situation::previewOpened:
        return {Holder::openedWindow, Request::userAction};
    case Situation::popoverOpened:
        // However it opened: a tray that reports its click over the bus, or the pointer resting on
        // the icon, leaves no time of the user's that a window manager would still take.
        return {Holder::openedWindow, Request::now};
    case Situation::windowClosed:
        if (!circumstances.closedWindowHeldKeyboard || circumstances.anotherWindowAskedMeanwhile)
            return unchanged;
        if (circumstances.islandShown && circumstances.pointerRestsOnIsland)
            return islandKept;
        return {Holder::windowBefore, Request::now};
    case Situation::previewClosed:
        if (!circumstances.closedWindowHeldKeyboard || circumstances.anotherWindowAskedMeanwhile)
            return unchanged;
        // The preview was the island's: its keys return there, wherever the pointer is.
        return circumstances.islandShown ? islandKept : Decision{Holder::windowBefore, Request::now};
    case Situation::otherProgramUsed:
        return {Holder::otherProgram, Request::none};
    }
    return unchanged;
}

} // namespace KeyboardHolder
