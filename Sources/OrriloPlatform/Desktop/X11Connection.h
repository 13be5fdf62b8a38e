#pragma once

#include <QByteArray>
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

} // namespace X11Connection
