#include "OrriloPlatform/Windows/FloatingPanel.h"

#include "OrriloPlatform/Desktop/CompositingManagerMonitor.h"
#include "OrriloPlatform/Desktop/GlobalPointer.h"
#include "OrriloPlatform/Desktop/PointerTrail.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11TopLevel.h"
#include "OrriloPlatform/Windows/PanelMapping.h"
#include "OrriloPlatform/Windows/PanelWindowHints.h"
#include "OrriloPlatform/Windows/WindowActivation.h"

#include <QBackingStore>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

FloatingPanel::FloatingPanel(QWidget* parent) : QWidget(parent, PanelWindowHints::flags)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (CompositingManagerMonitor* monitor = CompositingManagerMonitor::instance())
        connect(monitor, &CompositingManagerMonitor::activeChanged, this, [this](bool active) {
            updateShape();
            emit compositingChanged(active);
        });
    PointerTrail::follow();
}

void FloatingPanel::orderFrontRegardless()
{
    // Shown a while ago, the panel may have stayed on another workspace: Qt still calls it visible.
    const bool wasVisible = isVisible();
    if (wasVisible)
        PanelMapping::bringToCurrentWorkspace(this);
    show();
    raise();
    if (!wasVisible)
        PanelMapping::repeatPosition(this);
}

void FloatingPanel::setFrame(const QRect& frame) { PanelWindowHints::setGeometry(this, frame); }

QMargins FloatingPanel::frameExtents() const
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !testAttribute(Qt::WA_WState_Created))
        return {};
    QMargins extents;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, xcb_window_t(winId()),
                         X11Connection::atom(QByteArrayLiteral("_NET_FRAME_EXTENTS")), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL
        && xcb_get_property_value_length(reply) == 16) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // Left, right, top, bottom; a manager's frame is never near this large.
        auto side = [&](int index) { return int(std::min<uint32_t>(values[index], 1024)); };
        extents = QMargins(side(0), side(2), side(1), side(3)) / devicePixelRatio();
    }
    std::free(reply);
    return extents;
}

void FloatingPanel::makeKey()
{
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void FloatingPanel::makeKeyForUser(bool keep)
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
    m_keepUserKeyRequest = keep;
    m_userKeyRequestsBefore = WindowActivation::requestCount();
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
                // A window the user opened while the time was on its way keeps the keyboard.
                if (isVisible() && WindowActivation::requestCount() == m_userKeyRequestsBefore)
                    WindowActivation::activateForUser(this, notify->time, m_keepUserKeyRequest);
                return true;
            }
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void FloatingPanel::prepareFirstPaint()
{
    if (isVisible())
        return;
    ensurePolished();
    // A withdrawn window may carry its hints long before its map; the show writes them again.
    PanelWindowHints::apply(this);
    QBackingStore* store = backingStore();
    if (store && store->size() != size())
        store->resize(size());
}

void FloatingPanel::makeKeyAndOrderFront()
{
    orderFrontRegardless();
    makeKey();
}

void FloatingPanel::orderOut() { hide(); }

bool FloatingPanel::isKeyWindow() const { return isVisible() && isActiveWindow(); }

bool FloatingPanel::isUnderPointer() const
{
    if (!isVisible())
        return false;
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !testAttribute(Qt::WA_WState_Created))
        return geometry().contains(QCursor::pos());
    // The server names the top-level window the pointer is in, by its stacking order: the panel's
    // own, or the frame a window manager put around it.
    const std::optional<GlobalPointer::State> pointer = GlobalPointer::query();
    return pointer && X11TopLevel::contains(pointer->topLevel, xcb_window_t(winId()));
}

bool FloatingPanel::pointerEnteredByMoving() const
{
    return !testAttribute(Qt::WA_WState_Created) || PointerTrail::enteredByMoving(xcb_window_t(winId()));
}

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
    PanelWindowHints::apply(this);
    updateShape();
    QWidget::showEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    updateShape();
    QWidget::resizeEvent(event);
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
