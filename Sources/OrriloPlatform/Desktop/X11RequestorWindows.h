#pragma once

#include <QHash>
#include <xcb/xcb.h>

// The windows of other programs whose pastes of the clipboard wait for their answer. While a paste
// waits, the application hears the window's destruction (the asker gone); it asks for this on top
// of whatever it already hears there (the root window's work area, its own windows' events), and
// puts back exactly that once the last paste into the window has been answered. X11 keeps each client's interest in a
// window apart, so what the application selected is all it reads and restores. GUI thread only; does nothing without
// X11.
class X11RequestorWindows
{
public:
    // One more paste into the window; the first asks the server. False when the window is gone, or
    // without X11: nothing is held then.
    bool hold(xcb_window_t window);
    // One paste into the window has ended; after the last, the interest of before is restored.
    void release(xcb_window_t window);
    // The window was destroyed: nothing is left to restore, and its id may come back for another.
    void forget(xcb_window_t window);

    bool isHeld(xcb_window_t window) const { return m_held.contains(window); }

private:
    struct Held
    {
        // What the application selected on the window before, and while held.
        uint32_t before = 0;
        uint32_t during = 0;
        int pastes = 0;
    };

    QHash<xcb_window_t, Held> m_held;
};
