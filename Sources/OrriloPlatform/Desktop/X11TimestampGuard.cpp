#include "OrriloPlatform/Desktop/X11TimestampGuard.h"

#include "OrriloPlatform/Desktop/UserActionTime.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/XInputEvents.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>

#include <cstdlib>

namespace {

QPointer<QMimeData>& outgoingDrag()
{
    static QPointer<QMimeData> data;
    return data;
}

// Key, button, motion, enter and leave events share this layout up to the time.
using InputEvent = xcb_key_press_event_t;

} // namespace

X11TimestampGuard::X11TimestampGuard()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return;
    // Asked now and read when the first event needs it: the start waits for no answer. The
    // server's time is asked for when a time first needs checking.
    static constexpr char xinput[] = "XInputExtension";
    m_xinputQuery = xcb_query_extension(connection, uint16_t(sizeof xinput - 1), xinput);
    m_xinputAsked = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
}

X11TimestampGuard::~X11TimestampGuard()
{
    if (m_xinputAsked)
        if (xcb_connection_t* connection = X11Connection::connection())
            xcb_discard_reply(connection, m_xinputQuery.sequence);
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11TimestampGuard::setOutgoingDrag(QMimeData* data) { outgoingDrag() = data; }

bool X11TimestampGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // Events that other programs send carry whatever time they wrote; the server dates its own.
    const bool sent = event->response_type & 0x80;
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        auto* input = reinterpret_cast<InputEvent*>(event);
        sent ? keepToServerTime(input->time) : noteServerTime(input->time);
        // Keys and buttons the server reports are the user's own; another program can send any.
        const int type = event->response_type & ~0x80;
        if (sent)
            break;
        if (type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS)
            notePress(input->time, input->detail);
        else if (type == XCB_KEY_RELEASE || type == XCB_BUTTON_RELEASE)
            UserActionTime::note(input->time);
        break;
    }
    case XCB_GE_GENERIC: {
        // Qt takes the pointer's buttons through XInput 2.
        const auto* device = reinterpret_cast<const XInputEvents::DeviceEvent*>(event);
        if (sent)
            break;
        if (const std::optional<uint8_t> xinput = xinputOpcode(); !xinput || device->extension != *xinput)
            break;
        if (device->eventType == XInputEvents::keyPress || device->eventType == XInputEvents::buttonPress)
            notePress(device->time, device->detail);
        else if (device->eventType == XInputEvents::keyRelease || device->eventType == XInputEvents::buttonRelease)
            UserActionTime::note(device->time);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        sent ? keepToServerTime(notify->time) : noteServerTime(notify->time);
        break;
    }
    case XCB_SELECTION_CLEAR: {
        auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event);
        if (sent)
            keepToServerTime(clear->time);
        break;
    }
    case XCB_SELECTION_NOTIFY:
        // Dated by the program that answered (or, when none owned the selection, by the asker).
        keepToServerTime(reinterpret_cast<xcb_selection_notify_event_t*>(event)->time);
        break;
    case XCB_SELECTION_REQUEST: {
        // The server passes on the time the asking program wrote.
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        if (!isAfterServerTime(request->time))
            break;
        if (request->selection == X11Connection::atom(QByteArrayLiteral("XdndSelection"))
            && answerFromOutgoingDrag(*request))
            return true;
        keepToServerTime(request->time);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        // Window-manager messages that Qt takes a time from.
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (client->format == 32 && client->type == X11Connection::atom(QByteArrayLiteral("XdndDrop"))) {
            // A drop is the user's action, dated by the program the drag came from.
            const xcb_timestamp_t dropTime = client->data.data32[2];
            if (dropTime != XCB_CURRENT_TIME)
                UserActionTime::note(isAfterServerTime(dropTime) ? m_latestServerTime : dropTime);
            break;
        }
        if (client->format != 32 || client->type != X11Connection::atom(QByteArrayLiteral("WM_PROTOCOLS")))
            break;
        const xcb_atom_t protocol = client->data.data32[0];
        if (protocol == X11Connection::atom(QByteArrayLiteral("WM_TAKE_FOCUS"))
            || protocol == X11Connection::atom(QByteArrayLiteral("_NET_WM_SYNC_REQUEST")))
            keepToServerTime(client->data.data32[1]);
        break;
    }
    default:
        break;
    }
    return false;
}

void X11TimestampGuard::notePress(xcb_timestamp_t time, uint32_t detail)
{
    // Qt listens to the pointer through the master device and to some through their physical
    // devices too: one press reaches it once from each.
    if (m_lastPress && m_lastPress->time == time && m_lastPress->detail == detail)
        return;
    m_lastPress = Press{time, detail};
    UserActionTime::notePress(time);
}

std::optional<uint8_t> X11TimestampGuard::xinputOpcode()
{
    if (m_xinputAsked) {
        m_xinputAsked = false;
        xcb_connection_t* connection = X11Connection::connection();
        xcb_query_extension_reply_t* reply =
            connection ? xcb_query_extension_reply(connection, m_xinputQuery, nullptr) : nullptr;
        if (reply && reply->present)
            m_xinput = reply->major_opcode;
        std::free(reply);
    }
    return m_xinput;
}

bool X11TimestampGuard::isAfterServerTime(xcb_timestamp_t time)
{
    if (time == XCB_CURRENT_TIME || (m_serverTimeKnown && !X11Connection::isLater(time, m_latestServerTime)))
        return false;
    // Later than any time seen from the server: only the server knows whether it is now or to come.
    const auto now = X11Connection::serverTime();
    if (!now)
        return false;
    noteServerTime(*now);
    return X11Connection::isLater(time, *now);
}

void X11TimestampGuard::keepToServerTime(xcb_timestamp_t& time)
{
    if (isAfterServerTime(time))
        time = m_latestServerTime;
}

void X11TimestampGuard::noteServerTime(xcb_timestamp_t time)
{
    if (!m_serverTimeKnown || X11Connection::isLater(time, m_latestServerTime))
        m_latestServerTime = time;
    m_serverTimeKnown = true;
}

bool X11TimestampGuard::answerFromOutgoingDrag(const xcb_selection_request_event_t& request)
{
    const QMimeData* data = outgoingDrag().data();
    xcb_connection_t* c = X11Connection::connection();
    if (!data || !c)
        return false;
    const QString format = QString::fromLatin1(X11Connection::atomName(request.target));
    if (format.isEmpty() || !data->hasFormat(format))
        return false;
    const QByteArray bytes = data->data(format);
    // One request carries the data: dragged data is a list of files, far below the limit.
    const qsizetype limit = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    if (bytes.size() > limit)
        return false;
    // A requestor of old that names no property gets the data under the target's name.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                        uint32_t(bytes.size()), bytes.constData());
    X11Connection::answerSelectionRequest(request, property);
    return true;
}
