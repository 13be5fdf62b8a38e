#pragma once

#include <QByteArray>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

// The application's own connection to the X server, for the few requests Qt does not make.
// Everything here answers "none" (null, 0) when the application does not run on X11, for example
// under the offscreen platform.
namespace X11Connection {

xcb_connection_t* connection();
xcb_window_t rootWindow();
// The atom of that name, created when the server does not know it yet; 0 without X11. Only the
// first question for a name goes to the server.
xcb_atom_t atom(const QByteArray& name);
// The name of an atom; empty without X11 or for an atom the server does not know.
QByteArray atomName(xcb_atom_t atom);

// The major opcode of an extension the server has (its events' `extension` byte); none without
// X11 or when the server lacks it.
std::optional<uint8_t> extensionOpcode(const QByteArray& name);

// The server's current time, as it dates events (the SYNC extension's SERVERTIME counter, which
// every X.Org server keeps); none without X11 or without the counter.
std::optional<xcb_timestamp_t> serverTime();
// Whether the time `a` comes after `b`, counted the way the server counts: a time up to half the
// 32-bit range ahead is later, so the comparison holds across the wrap after 49.7 days.
bool isLater(xcb_timestamp_t a, xcb_timestamp_t b);

// The atoms a window's property lists (_NET_WM_STATE, _NET_SUPPORTED); none without X11 or when
// the property holds no atoms.
std::vector<xcb_atom_t> atomList(xcb_window_t window, xcb_atom_t property);
// The first 32-bit value of a window's property of that type (_NET_CURRENT_DESKTOP, WM_STATE);
// none without X11 or when the window has no such value.
std::optional<uint32_t> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

// The window that owns the selection now; XCB_NONE when none does or without X11.
xcb_window_t selectionOwner(xcb_atom_t selection);
// Whether the window was made through this application's connection.
bool isOwnWindow(xcb_window_t window);
// Tells the asker of a selection request that `property` of its window holds the answer, or
// (XCB_ATOM_NONE) that it gets none. An asker gone meanwhile is no error.
void answerSelectionRequest(const xcb_selection_request_event_t& request, xcb_atom_t property);
// The same on another connection to the same display (one that writes from its own thread).
void answerSelectionRequestOn(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property);

// An unmapped input-only window of the application's own, for requests that need a window to be
// answered at, receiving the events of `eventMask`; XCB_NONE without X11. Destroy it when done.
xcb_window_t createHelperWindow(uint32_t eventMask);
void destroyWindow(xcb_window_t window);

} // namespace X11Connection
