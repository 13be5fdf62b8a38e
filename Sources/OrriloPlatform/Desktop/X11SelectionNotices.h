#pragma once

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

class QByteArray;

// The server's notices of a selection's owner changing (XFixes): a manager that starts, quits or
// crashes. Shared by everything that follows a manager's selection.
namespace X11SelectionNotices {

// The response type of selection notices on this connection; 0 when the server sends none. Asks
// for the extension's version, as a client must before its first request of it.
uint8_t eventType(xcb_connection_t* connection);

// Asks for notices of the selection's owner changing, delivered for the root window. Ask before the
// first currentOwner(), so that no change falls between the two.
void askForNotices(xcb_connection_t* connection, xcb_atom_t selection);

// The owner now, asked of the server; XCB_NONE when nobody holds the selection.
xcb_window_t currentOwner(xcb_connection_t* connection, xcb_atom_t selection);

// The notice carried by a native event when it is one for this selection, else nullptr.
const xcb_xfixes_selection_notify_event_t* noticeFor(const QByteArray& nativeEventType, void* message,
                                                     uint8_t noticeType, xcb_atom_t selection);

} // namespace X11SelectionNotices
