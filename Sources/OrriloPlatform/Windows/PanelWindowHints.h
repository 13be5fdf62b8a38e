#pragma once

#include <QWidget>

// What the application's own panels (the island, the popovers, the status item's window) tell the
// window manager. Such a panel is a top-level window of type Qt::Window, not Qt::Tool: Qt names a
// tool window transient for the application's group, and window managers then treat it as a tool of
// the application's other windows (KWin hides it while another application is active; others stack
// it with that group).
namespace PanelWindowHints {

// The window flags of a frameless panel that stays above other windows.
constexpr Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// Marks the window a utility window of no other window, on every workspace, above other windows and
// out of every window list (taskbars, pagers, switchers), the leader of a window group of its own,
// and of one size only, its present one. Call it each time before the window is mapped (from
// showEvent): a withdrawn window loses its state, and Qt writes its own hints again whenever the
// window's flags change. The size holds without X11 too; the rest does nothing there.
//
// In the group of the application's normal windows, a panel lost its place above other windows
// under xfwm4 once one of them (an editor) had closed. Tiling managers (bspwm, herbstluftwm, i3)
// float a window whose smallest and largest sizes are one, at its own place.
void apply(QWidget* window);

// Moves and sizes such a window; its one size becomes the new one. A window that went through
// apply() takes no other size: resize it only through here.
void setGeometry(QWidget* window, const QRect& geometry);

} // namespace PanelWindowHints
