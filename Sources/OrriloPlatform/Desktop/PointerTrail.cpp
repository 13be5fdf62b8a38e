#include "OrriloPlatform/Desktop/PointerTrail.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/XInputEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <cstddef>
#include <cstdlib>
#include <optional>

namespace PointerTrail {

namespace {

// Qt asks for the pointer's events both ways, so the server reports each crossing twice: core, then
// XInput 2.
using XInputEvents::DeviceEvent;

class Trail : public QAbstractNativeEventFilter
{
public:
    explicit Trail(std::optional<uint8_t> xinput) : m_xinput(xinput) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Events another program sent are not the pointer's.
        if (event->response_type & 0x80)
            return false;
        switch (event->response_type) {
        case XCB_GE_GENERIC: {
            const auto* xi = reinterpret_cast<const DeviceEvent*>(event);
            if (!m_xinput || xi->extension != *m_xinput)
                break;
            const QPoint position(xi->rootX >> 16, xi->rootY >> 16);
            if (xi->eventType == XInputEvents::enter)
                enter(xi->event, xi->time, position);
            else if (xi->eventType == XInputEvents::leave)
                leave(xi->time, position);
            else if (xi->eventType == XInputEvents::motion || xi->eventType == XInputEvents::buttonPress
                     || xi->eventType == XInputEvents::buttonRelease)
                see(position);
            break;
        }
        case XCB_ENTER_NOTIFY: {
            const auto* enterNotify = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
            enter(enterNotify->event, enterNotify->time, QPoint(enterNotify->root_x, enterNotify->root_y));
            break;
        }
        case XCB_LEAVE_NOTIFY: {
            const auto* leaveNotify = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
            leave(leaveNotify->time, QPoint(leaveNotify->root_x, leaveNotify->root_y));
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            see(QPoint(motion->root_x, motion->root_y));
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            see(QPoint(button->root_x, button->root_y));
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_enteredByMoving.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

    bool enteredByMoving(xcb_window_t window) const { return m_enteredByMoving.value(window, true); }
    std::optional<QPoint> lastSeen() const { return m_lastSeen; }

private:
    // A crossing reports where the pointer is after it: leaving one window of the application for
    // another, both at the same time and place. Whether the pointer moved shows against where it
    // was seen before the crossing.
    void see(QPoint position)
    {
        m_lastSeen = position;
        m_crossing.reset();
    }

    void leave(xcb_timestamp_t time, QPoint position)
    {
        // One crossing that reaches the application both ways (core and XInput 2) is one.
        if (m_crossing && m_crossing->time == time)
            return;
        m_crossing = Crossing{time, !m_lastSeen || *m_lastSeen != position};
        m_lastSeen = position;
    }

    void enter(xcb_window_t window, xcb_timestamp_t time, QPoint position)
    {
        if (window == m_lastEntryWindow && time == m_lastEntryTime)
            return;
        m_lastEntryWindow = window;
        m_lastEntryTime = time;
        // Coming from another window of the application, the pointer moved when it left that one;
        // coming from elsewhere, when it is not where it was last seen. An entry at that very place
        // is the windows changing around a pointer that stayed still.
        const bool moved =
            m_crossing && m_crossing->time == time ? m_crossing->moved : !m_lastSeen || *m_lastSeen != position;
        m_enteredByMoving.insert(window, moved);
        see(position);
    }

    struct Crossing
    {
        xcb_timestamp_t time;
        bool moved;
    };

    std::optional<uint8_t> m_xinput;
    std::optional<QPoint> m_lastSeen;
    // The exit the latest event reported, while the entry of the same crossing may follow.
    std::optional<Crossing> m_crossing;
    QHash<xcb_window_t, bool> m_enteredByMoving;
    xcb_window_t m_lastEntryWindow = XCB_NONE;
    xcb_timestamp_t m_lastEntryTime = XCB_CURRENT_TIME;
};

Trail*& trail()
{
    static Trail* instance = nullptr;
    return instance;
}

} // namespace

void follow()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (trail() || !connection || !QCoreApplication::instance())
        return;
    trail() = new Trail(X11Connection::extensionOpcode(QByteArrayLiteral("XInputExtension")));
    QCoreApplication::instance()->installNativeEventFilter(trail());
    // Goes with the application, whose event loop calls it.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
        delete trail();
        trail() = nullptr;
    });
}

bool enteredByMoving(xcb_window_t window) { return !trail() || trail()->enteredByMoving(window); }

bool restsWhereLastSeen()
{
    xcb_connection_t* connection = X11Connection::connection();
    const std::optional<QPoint> lastSeen = trail() ? trail()->lastSeen() : std::nullopt;
    if (!connection || !lastSeen)
        return false;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, X11Connection::rootWindow()), nullptr);
    const bool rests = reply && reply->same_screen && QPoint(reply->root_x, reply->root_y) == *lastSeen;
    std::free(reply);
    return rests;
}

} // namespace PointerTrail
