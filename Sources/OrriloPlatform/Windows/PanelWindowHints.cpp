#include "OrriloPlatform/Windows/PanelWindowHints.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace PanelWindowHints {

namespace {

void setAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
              const std::vector<xcb_atom_t>& values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, uint32_t(values.size()),
                        values.data());
}

// Gives the window the panels' own instance name in its WM_CLASS (the class stays the
// application's), so that options a window manager keeps by name reach the panels and no other
// window of the application; the name.
QByteArray givePanelInstanceName(xcb_connection_t* connection, xcb_window_t window)
{
    QByteArray instance;
    QByteArray windowClass;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (reply && reply->format == 8) {
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        const QList<QByteArray> parts = value.split('\0');
        instance = parts.value(0);
        windowClass = parts.value(1);
    }
    std::free(reply);
    if (instance.isEmpty())
        instance = QByteArrayLiteral("orrilo");
    if (!instance.endsWith("-panel"))
        instance += "-panel";
    const QByteArray value = instance + '\0' + windowClass + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(value.size()), value.constData());
    return instance;
}

// icewm reads no hint of the window itself to leave it out of its Alt+Tab switcher, only options
// for a class that a client hands it on the root window before the window is mapped (icewmhint).
// Handed over only where icewm has made its atom known, and read (and removed) by it at once.
void askIcewmToLeaveOut(xcb_connection_t* connection, const QByteArray& instance)
{
    static constexpr char name[] = "_ICEWM_WINOPTHINT";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t hint = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (hint == XCB_ATOM_NONE)
        return;
    QByteArray options;
    for (const char* option : {"ignoreQuickSwitch", "ignoreWinList", "ignoreTaskBar"})
        options += instance + '\0' + option + '\0' + "1" + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, X11Connection::rootWindow(), hint, hint, 8,
                        uint32_t(options.size()), options.constData());
}

// Makes the window the leader of its own group. Qt puts every window in the application's group.
void leadOwnGroup(xcb_connection_t* connection, xcb_window_t window)
{
    // WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon x, icon y, icon mask,
    // window group.
    constexpr int fields = 9;
    constexpr uint32_t windowGroupHint = 1u << 6;
    uint32_t hints[fields] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, fields), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS)
        std::memcpy(hints, xcb_get_property_value(reply),
                    std::min<size_t>(sizeof hints, size_t(xcb_get_property_value_length(reply))));
    std::free(reply);
    hints[0] |= windowGroupHint;
    hints[8] = window;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, fields,
                        hints);
}

// The window's present size as its only one, in the size hints Qt writes before each map.
void keepSize(QWidget* window)
{
    if (window->minimumSize() != window->size() || window->maximumSize() != window->size())
        window->setFixedSize(window->size());
}

} // namespace

void setGeometry(QWidget* window, const QRect& geometry)
{
    if (!window)
        return;
    if (window->minimumSize() == geometry.size() && window->maximumSize() == geometry.size()) {
        window->setGeometry(geometry);
        return;
    }
    // Free first: a manager that holds a window to its size hints would refuse the new size.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setGeometry(geometry);
    window->setFixedSize(geometry.size());
}

void apply(QWidget* window)
{
    if (!window)
        return;
    keepSize(window);
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());

    // A utility window first; what Qt put there (no decorations, normal) after it, for managers that
    // know no utility windows.
    const xcb_atom_t type = X11Connection::atom(QByteArrayLiteral("_NET_WM_WINDOW_TYPE"));
    const xcb_atom_t utility = X11Connection::atom(QByteArrayLiteral("_NET_WM_WINDOW_TYPE_UTILITY"));
    std::vector<xcb_atom_t> types = X11Connection::atomList(id, type);
    types.erase(std::remove(types.begin(), types.end(), utility), types.end());
    types.insert(types.begin(), utility);
    setAtoms(connection, id, type, types);
    // Qt names no window this one belongs to; nothing else may either.
    xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);

    // Keep the states Qt has put there (above other windows).
    const xcb_atom_t state = X11Connection::atom(QByteArrayLiteral("_NET_WM_STATE"));
    std::vector<xcb_atom_t> states = X11Connection::atomList(id, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                             "_KDE_NET_WM_STATE_SKIP_SWITCHER"}) {
        const xcb_atom_t atom = X11Connection::atom(QByteArray(name));
        if (atom && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    setAtoms(connection, id, state, states);

    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        X11Connection::atom(QByteArrayLiteral("_NET_WM_DESKTOP")), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    leadOwnGroup(connection, id);
    askIcewmToLeaveOut(connection, givePanelInstanceName(connection, id));
}

} // namespace PanelWindowHints
