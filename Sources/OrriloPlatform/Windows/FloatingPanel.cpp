#include "OrriloPlatform/Windows/FloatingPanel.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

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
