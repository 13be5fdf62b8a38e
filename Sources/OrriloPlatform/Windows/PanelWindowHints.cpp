#include "OrriloPlatform/Windows/PanelWindowHints.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace PanelWindowHints {

namespace {

std::vector<xcb_atom_t> atoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    return values;
}

void setAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
              const std::vector<xcb_atom_t>& values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, uint32_t(values.size()),
                        values.data());
}

// The older desktop hints: out of the focus cycle, the window list and the taskbar.
constexpr uint32_t skipFocus = 1 << 0;
constexpr uint32_t skipWindowList = 1 << 1;
constexpr uint32_t skipTaskbar = 1 << 2;

// The instance name of the panels' WM_CLASS, so that options a window manager keeps by class reach
// the panels and no other window of the application.
QByteArray panelInstanceName(xcb_connection_t* connection, xcb_window_t window)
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
    const xcb_atom_t hint = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    if (hint == XCB_ATOM_NONE)
        return;
    QByteArray options;
    for (const char* option : {"ignoreQuickSwitch", "ignoreWinList", "ignoreTaskBar"})
        options += instance + '\0' + option + '\0' + "1" + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, X11Connection::rootWindow(), hint, hint, 8,
                        uint32_t(options.size()), options.constData());
}

} // namespace

void apply(QWidget* window)
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());

    // A utility window first; what Qt put there (no decorations, normal) after it, for managers that
    // know no utility windows.
    const xcb_atom_t type = X11Connection::atom(QByteArrayLiteral("_NET_WM_WINDOW_TYPE"));
    const xcb_atom_t utility = X11Connection::atom(QByteArrayLiteral("_NET_WM_WINDOW_TYPE_UTILITY"));
    std::vector<xcb_atom_t> types = atoms(connection, id, type);
    types.erase(std::remove(types.begin(), types.end(), utility), types.end());
    types.insert(types.begin(), utility);
    setAtoms(connection, id, type, types);
    // Qt names no window this one belongs to; nothing else may either.
    xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);

    // Keep the states Qt has put there (above other windows).
    const xcb_atom_t state = X11Connection::atom(QByteArrayLiteral("_NET_WM_STATE"));
    std::vector<xcb_atom_t> states = atoms(connection, id, state);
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
    const uint32_t hints = skipFocus | skipWindowList | skipTaskbar;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, X11Connection::atom(QByteArrayLiteral("_WIN_HINTS")),
                        XCB_ATOM_CARDINAL, 32, 1, &hints);
    askIcewmToLeaveOut(connection, panelInstanceName(connection, id));
}

} // namespace PanelWindowHints
