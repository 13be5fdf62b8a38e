#include "OrriloPlatform/Desktop/GlobalButtonPresses.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <sys/uio.h>
#include <xcb/xcbext.h>

namespace {

// XInput 2 as the protocol defines it; libxcb's binding of it is not among the build's packages.
xcb_extension_t inputExtension = {"XInputExtension", 0};
constexpr uint8_t selectEventsRequest = 46;
constexpr uint8_t queryVersionRequest = 47;
constexpr uint16_t rawKeyPress = 13;
constexpr uint16_t rawButtonPress = 15;
constexpr uint16_t allMasterDevices = 1;

// The selection is the connection's, shared by every watcher of the application: it is made for the
// first and undone after the last.
int watchers = 0;

// XISelectEvents for the root window: one mask, for the master devices, of raw button and key
// presses or of nothing.
bool selectRawPresses(xcb_connection_t* connection, xcb_window_t root, bool watch)
{
    uint8_t request[20] = {};
    request[1] = selectEventsRequest;
    const uint16_t length = sizeof request / 4;
    const uint16_t masks = 1;
    const uint16_t device = allMasterDevices;
    const uint16_t maskLength = 1;
    const uint32_t mask = watch ? (1u << rawButtonPress) | (1u << rawKeyPress) : 0;
    std::memcpy(request + 2, &length, 2);
    std::memcpy(request + 4, &root, 4);
    std::memcpy(request + 8, &masks, 2);
    std::memcpy(request + 12, &device, 2);
    std::memcpy(request + 14, &maskLength, 2);
    std::memcpy(request + 16, &mask, 4);
    iovec parts[3] = {};
    parts[2].iov_base = request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t protocol = {1, &inputExtension, selectEventsRequest, 1};
    const xcb_void_cookie_t cookie = {xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return !error;
}

// XIQueryVersion for 2.0, which a client announces before its first other request of XInput 2.
// Qt has announced its own on the application's connection where it uses the extension.
void announceVersion(xcb_connection_t* connection)
{
    uint8_t request[8] = {};
    request[1] = queryVersionRequest;
    const uint16_t length = sizeof request / 4;
    const uint16_t major = 2;
    std::memcpy(request + 2, &length, 2);
    std::memcpy(request + 4, &major, 2);
    iovec parts[3] = {};
    parts[2].iov_base = request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t protocol = {1, &inputExtension, queryVersionRequest, 0};
    unsigned int sequence = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    std::free(xcb_wait_for_reply(connection, sequence, nullptr));
}

} // namespace

GlobalButtonPresses::GlobalButtonPresses(QObject* parent) : QObject(parent) {}

GlobalButtonPresses::~GlobalButtonPresses() { stop(); }

bool GlobalButtonPresses::start()
{
    if (m_watching)
        return true;
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &inputExtension);
    if (!extension || !extension->present)
        return false;
    m_extension = extension->major_opcode;
    if (watchers == 0 && !select(true)) {
        announceVersion(connection);
        if (!select(true))
            return false;
    }
    ++watchers;
    m_watching = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void GlobalButtonPresses::stop()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (--watchers == 0)
        select(false);
}

bool GlobalButtonPresses::select(bool watch)
{
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    return connection && root && selectRawPresses(connection, root, watch);
}

bool GlobalButtonPresses::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_watching || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_GE_GENERIC)
        return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension != m_extension)
        return false;
    if (generic->event_type == rawKeyPress) {
        QMetaObject::invokeMethod(this, &GlobalButtonPresses::keyPressed, Qt::QueuedConnection);
        return false;
    }
    if (generic->event_type != rawButtonPress)
        return false;
    // The button, after the event's time. A wheel turns as presses of buttons 4 to 7: no click.
    uint32_t button = 0;
    std::memcpy(&button, static_cast<const uint8_t*>(message) + 16, 4);
    if (button >= 1 && button <= 3) {
        // Not from inside the event filter: a receiver may close windows.
        QMetaObject::invokeMethod(this, &GlobalButtonPresses::pressed, Qt::QueuedConnection);
    }
    // Every watcher sees the event; Qt's own handling of XInput 2 passes raw events by.
    return false;
}
