#include "OrriloPlatform/Windows/FloatingPanel.h"

#include "OrriloPlatform/Desktop/CompositingManagerMonitor.h"
#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <vector>

FloatingPanel::FloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (CompositingManagerMonitor* monitor = CompositingManagerMonitor::instance())
        connect(monitor, &CompositingManagerMonitor::activeChanged, this, [this](bool active) {
            updateShape();
            emit compositingChanged(active);
        });
}

void FloatingPanel::orderFrontRegardless()
{
    show();
    raise();
}

void FloatingPanel::makeKey()
{
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void FloatingPanel::makeKeyForUser()
{
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_atom_t clock = X11Connection::atom(QByteArrayLiteral("_ORRILO_SERVER_TIME"));
    if (!connection || !clock || !isVisible() || !testAttribute(Qt::WA_WState_Created)) {
        makeKey();
        return;
    }
    setFocus(Qt::ActiveWindowFocusReason);
    // The server dates the change of a property; its notice to the window carries the time, and
    // the request goes out once it arrives (nativeEvent).
    m_isUserKeyRequestPending = true;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(winId()), clock, XCB_ATOM_INTEGER, 32, 0,
                        nullptr);
    xcb_flush(connection);
}

bool FloatingPanel::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (m_isUserKeyRequestPending && eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == xcb_window_t(winId())
                && notify->atom == X11Connection::atom(QByteArrayLiteral("_ORRILO_SERVER_TIME"))) {
                m_isUserKeyRequestPending = false;
                if (isVisible())
                    activateForUser(notify->time);
                return true;
            }
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

namespace {

// The atoms of a property of the window, or none.
std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    return atoms;
}

xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_window_t value = XCB_NONE;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// Whether a running window manager takes activation requests: its check window names itself, as
// a manager that has quit cannot, and it lists the request among those it supports.
bool managerTakesActivationRequests(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = X11Connection::atom(QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK"));
    const xcb_window_t manager = windowProperty(connection, root, check);
    if (manager == XCB_NONE || windowProperty(connection, manager, check) != manager)
        return false;
    const std::vector<xcb_atom_t> supported =
        atomList(connection, root, X11Connection::atom(QByteArrayLiteral("_NET_SUPPORTED")));
    return std::find(supported.begin(), supported.end(), X11Connection::atom(QByteArrayLiteral("_NET_ACTIVE_WINDOW")))
           != supported.end();
}

} // namespace

void FloatingPanel::activateForUser(quint32 serverTime)
{
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection || !root)
        return;
    const xcb_window_t window = xcb_window_t(winId());
    if (managerTakesActivationRequests(connection, root)) {
        // Source 2: a request on the user's behalf, which managers grant as they grant a pager's.
        xcb_client_message_event_t request = {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = X11Connection::atom(QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
        request.data.data32[0] = 2;
        request.data.data32[1] = serverTime;
        const QWidget* active = QApplication::activeWindow();
        request.data.data32[2] = active ? xcb_window_t(active->winId()) : XCB_NONE;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
    } else {
        // No manager hands the focus on: take it, dated so the server does not ignore it.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, serverTime);
    }
    xcb_flush(connection);
}

void FloatingPanel::makeKeyAndOrderFront()
{
    orderFrontRegardless();
    makeKey();
}

void FloatingPanel::orderOut() { hide(); }

bool FloatingPanel::isKeyWindow() const { return isVisible() && isActiveWindow(); }

void FloatingPanel::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    updateShape();
}

bool FloatingPanel::isCompositing()
{
    // What the monitor last heard, so a panel and its followers agree on every change they are told of.
    if (const CompositingManagerMonitor* monitor = CompositingManagerMonitor::instance())
        return monitor->isActive();
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return false;
    const xcb_atom_t selection = X11Connection::atom(QByteArrayLiteral("_NET_WM_CM_S0"));
    if (!selection)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    // Delivered before the window is mapped: the hints must be on the window when the window
    // manager first sees it, and a withdrawn window loses them.
    applyWorkspaceHints();
    updateShape();
    QWidget::showEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    updateShape();
    QWidget::resizeEvent(event);
}

void FloatingPanel::applyWorkspaceHints()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return;
    const xcb_window_t window = xcb_window_t(winId());
    const xcb_atom_t state = X11Connection::atom(QByteArrayLiteral("_NET_WM_STATE"));
    std::vector<xcb_atom_t> states;
    // Keep the states Qt has put there (above other windows).
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"}) {
        const xcb_atom_t atom = X11Connection::atom(QByteArray(name));
        if (atom && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    // Every workspace.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        X11Connection::atom(QByteArrayLiteral("_NET_WM_DESKTOP")), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
}

void FloatingPanel::updateShape()
{
    if (m_cornerRadius <= 0 || isCompositing() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        clearMask();
        return;
    }
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.drawPath(outline);
    painter.end();
    setMask(shape);
}
