#pragma once

class QWidget;

// What a panel (PanelWindowHints) asks of the window manager around its map, so that it shows
// where it asked to and where the user is. Does nothing without X11.
namespace PanelMapping {

// Asks again for the window's position, right after its map. Some managers place a window they
// take by rules of their own (i3 a little off the position asked for, herbstluftwm where there is
// room) and take a request made once they hold it as it is.
void repeatPosition(QWidget* window);

// For a window shown a while ago that its manager holds hidden (WM_STATE iconic): on another
// workspace, because the manager keeps no window on every workspace (spectrwm, herbstluftwm), it is
// asked to the current one; otherwise (minimized there) it is mapped again, as a client asks for
// an iconic window back. A window on screen, or still on its way there, is left alone.
void bringToCurrentWorkspace(QWidget* window);

} // namespace PanelMapping
