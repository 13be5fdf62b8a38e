#pragma once

#include "OrriloPlatform/Windows/KeyboardHolder.h"

#include <QWidget>
#include <optional>
#include <xcb/xcb.h>

// Hands a window of the application the keyboard because the user asked for it (a key, a click, a
// drop, or launching the application). Qt asks the window manager as an application would, dated
// with the time of whatever event it handled last; window managers that guard against focus
// stealing turn that down, or give the keyboard to another window of the application. Here the
// request says it comes from the user and carries the time of the user's action.
namespace WindowActivation {

// Shows nothing itself: once the shown window is on screen, asks for the keyboard dated `time`, by
// default the time of the user's latest key press, click or drop (the server's current time before
// the first one): from the window manager when one runs and takes such requests, else from the
// server. Where the window manager then leaves the keyboard with another window of the application,
// or passes it there within a second, the window takes it from there itself, unless the user pressed
// a key or a button since, or has moved the pointer onto the window the manager passed it to (as a
// manager whose focus follows the pointer does): the request then lets go. A request for another
// window replaces one still waiting. A click or a key anywhere on the display (another program's
// window, the desktop) drops a request still waiting: the user has gone elsewhere, and the request
// never asks again.
// Without X11, activates the window as Qt does.
// With `keep`, the keyboard is taken back within that second from any window, not only the
// application's own, until the user presses a key or a button anywhere.
void activateForUser(QWidget* window, std::optional<xcb_timestamp_t> time = std::nullopt, bool keep = false);

// Asks for the keyboard for the window as KeyboardHolder decided: dated with the user's latest
// action, or with the server's time now. Asks nothing for Request::none.
void request(QWidget* window, KeyboardHolder::Request request);

// Asks KeyboardHolder who holds the keyboard after `situation`; where the answer is `window` (the
// window the situation opened, or the one that had the keyboard before the window that closed),
// asks for it as the answer says. Whether it asked.
bool followDecision(QWidget* window, KeyboardHolder::Situation situation,
                    const KeyboardHolder::Circumstances& circumstances = {});

// Whether the user took the keyboard to another program's window: it is with one now, as the server
// knows it (not with a window of the application, and not left with no window, the root or none, as
// a closing window leaves it), and the application's windows had heard it leave them by the event
// handled last (X11FocusEvents, where one follows them). A window manager that hands the keyboard on
// as a window of the application closes does not count until the application hears of it. False
// without X11.
bool keyboardWithAnotherProgram();

// How many requests activateForUser has taken so far, for a request prepared in steps to tell
// whether the user asked for another window meanwhile.
quint64 requestCount();

} // namespace WindowActivation
