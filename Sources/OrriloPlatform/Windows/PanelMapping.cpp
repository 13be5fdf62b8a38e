/*
 * Sends two requests about a panel straight to the X11 window manager through xcb, on the
 * connection X11Connection provides. Both calls return at once when there is no connection or the
 * widget has no native window yet. repeatPosition sends the position again, in client or frame
 * coordinates depending on the window's size hints. bringToCurrentWorkspace acts only on an
 * unmapped, iconic window. It either asks the manager, by a client message, to move the window to
 * the current desktop, or maps the window again. Each call flushes so its request leaves at once.
 */
#include "OrriloPlatform/Windows/PanelMapping.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QByteArray>
#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace PanelMapping {

namespace {

bool isViewable(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // A null reply, from a failed request or a vanished window, counts as not viewable. std::free
    // accepts null.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Whether the manager takes the window's position as the client window's own (static gravity, as
// Qt asks once the window was placed with setGeometry()) rather than as its frame's.
bool positionsClient(xcb_connection_t* connection, xcb_window_t window)
{
    // WM_SIZE_HINTS: flags, 4 obsolete, minimum, maximum, increment, 2 aspects, base, gravity.
    constexpr int gravityField = 17;
    constexpr uint32_t gravityFlag = 1u << 9;
    constexpr uint32_t staticGravity = 10;
    bool clientPosition = false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, gravityField + 1),
        nullptr);
    // The property must hold 32-bit values and at least 18 of them (72 bytes). Otherwise static
    // gravity is not assumed and pos() is used. Gravity counts only when bit 9 of the flags is set
    // and its value is 10.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= (gravityField + 1) * 4) {
        const auto* fields = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        clientPosition = (fields[0] & gravityFlag) && fields[gravityField] == staticGravity;
    }
    std::free(reply);
    return clientPosition;
}

bool managerSupports(xcb_atom_t request)
{
    // _NET_SUPPORTED on the root window lists the atoms the manager handles.
    const std::vector<xcb_atom_t> supported =
        X11Connection::atomList(X11Connection::rootWindow(), X11Connection::atom(QByteArrayLiteral("_NET_SUPPORTED")));
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

} // namespace

void repeatPosition(QWidget* window)
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // pos() is the frame's place, once Qt knows the manager's frame from an earlier map.
    const QPoint position =
        (positionsClient(connection, id) ? window->geometry().topLeft() : window->pos()) * window->devicePixelRatio();
    // Casting through int32_t keeps a negative coordinate's bit pattern, which X reads as signed.
    const uint32_t values[] = {uint32_t(int32_t(position.x())), uint32_t(int32_t(position.y()))};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

void bringToCurrentWorkspace(QWidget* window)
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !window || !window->isVisible() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t wmState = X11Connection::atom(QByteArrayLiteral("WM_STATE"));
    constexpr uint32_t iconic = 3;
    // Leaves alone a viewable window, and one whose WM_STATE is missing or not iconic.
    if (isViewable(connection, id) || X11Connection::cardinal(id, wmState, wmState) != iconic)
        return;
    const xcb_window_t root = X11Connection::rootWindow();
    const xcb_atom_t desktopProperty = X11Connection::atom(QByteArrayLiteral("_NET_WM_DESKTOP"));
    const auto current = X11Connection::cardinal(root, X11Connection::atom(QByteArrayLiteral("_NET_CURRENT_DESKTOP")),
                                                 XCB_ATOM_CARDINAL);
    const auto desktop = X11Connection::cardinal(id, desktopProperty, XCB_ATOM_CARDINAL);
    constexpr uint32_t allDesktops = 0xFFFFFFFF;
    // Asks the manager only when both desktops are known, the window is not on all desktops, it is
    // not already on the current one, and the manager lists _NET_WM_DESKTOP. For example, desktop
    // 2 with current desktop 0 sends the request, while desktop 0 with current 0 maps the window.
    if (current && desktop && *desktop != allDesktops && *desktop != *current && managerSupports(desktopProperty)) {
        xcb_client_message_event_t request = {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = desktopProperty;
        request.data.data32[0] = *current;
        // Source 2: on the user's behalf, as a pager asks.
        request.data.data32[1] = 2;
        // Sent to the root window with the substructure masks so that the manager, which redirects
        // the root, receives it.
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
    } else {
        // Mapping an iconic window asks the manager to return it to the normal state.
        xcb_map_window(connection, id);
    }
    xcb_flush(connection);
}

} // namespace PanelMapping
