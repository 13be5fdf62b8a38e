#pragma once

// Who holds the keyboard after each thing that may move it, decided in one place. The island, the
// windows the user opens from it or from the tray, and other programs all take keys; a key that
// lands on a window the user is not looking at acts there. Every place that moves the keyboard asks
// here first and does what the answer says.
namespace KeyboardHolder {

enum class Situation {
    // The island shows a new screenshot.
    newScreenshotShown,
    // The pointer moved onto the island.
    pointerMovedOntoIsland,
    // The pointer stayed still on the island while a window of the application opened or closed over
    // it, or a window manager's pointer grab ended there.
    pointerStillOnIsland,
    // The user opened a window of the application (the editor, the onboarding, an alert).
    windowOpenedByUser,
    // A window of the application closed (the editor, the preview, a popover).
    windowClosed,
    // A popover opened, by a click, by the pointer resting on the tray's icon or by a key.
    popoverOpened,
    // The preview opened from the island.
    previewOpened,
    // The preview closed.
    previewClosed,
    // The user clicked or pressed a key in another program.
    otherProgramUsed,
};

enum class Holder {
    // Whoever holds it keeps it: nothing is asked.
    unchanged,
    island,
    // The window the situation opened.
    openedWindow,
    // The window of the application that held it before the one that closed.
    windowBefore,
    // Another program: any request still waiting is dropped.
    otherProgram,
};

// How the holder asks for it.
enum class Request {
    none,
    // Dated with the user's latest key or click that reached the application: the window answers it.
    userAction,
    // Dated now, when nothing the user did reached the application (the pointer came to rest, a tray
    // reported its click over the bus, a window closed): an older date would be turned down.
    now,
    // Dated now, and for a moment taken back from any window the window manager passes the keyboard
    // to on its own (a manager hands it to a window of its choice as another one closes), until the
    // user presses a key or a button anywhere.
    nowAndKept,
};

struct Circumstances
{
    bool islandShown = false;
    bool pointerRestsOnIsland = false;
    // A window of the application that must keep the keyboard holds it (the onboarding).
    bool keptElsewhere = false;
    // The window that closed held the keyboard.
    bool closedWindowHeldKeyboard = false;
    // Another window of the application asked for the keyboard as this one closed: the user's
    // action that closed it (a popover's card, say) opened that window, which keeps what it asked.
    bool anotherWindowAskedMeanwhile = false;
};

struct Decision
{
    Holder holder = Holder::unchanged;
    Request request = Request::none;

    bool operator==(const Decision&) const = default;
};

Decision decide(Situation situation, const Circumstances& circumstances);

} // namespace KeyboardHolder
