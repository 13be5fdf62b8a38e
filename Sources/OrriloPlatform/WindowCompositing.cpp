/*
 * Asks the X server whether any client owns the compositing selection of the default screen.
 * Non-X11 platforms and a missing connection count as compositing. A failed reply counts as not
 * compositing.
 */
#include "WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace WindowCompositing {

bool isActive()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // The default screen is the one DISPLAY names (":0.1" is screen 1).
    int screenNumber = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // A dot after the last colon marks a screen number. "host:0.1" gives 1, while ":0" and
    // "host.example:0" keep 0.
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screenNumber = std::atoi(display.constData() + dot + 1);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    // With only_if_exists set, an atom no client has created comes back as XCB_ATOM_NONE and is
    // not created here.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // The caller frees each xcb reply.
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace WindowCompositing
