#include "OrriloPlatform/Desktop/CompositingManagerMonitor.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QCoreApplication>
#include <QPointer>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

// A compositing manager of screen 0 owns this selection while it runs.
constexpr char selectionName[] = "_NET_WM_CM_S0";

// The response type of the server's selection notices on this connection; 0 when it sends none.
// Asks for the extension's version once, as a client must before its first request of it.
uint8_t selectionNotifyEvent(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return 0;
    xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
    const bool usable = version && version->major_version >= 1;
    std::free(version);
    return usable ? uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY) : 0;
}

} // namespace

CompositingManagerMonitor* CompositingManagerMonitor::instance()
{
    static QPointer<CompositingManagerMonitor> monitor;
    if (monitor)
        return monitor;
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_atom_t selection = X11Connection::atom(QByteArray(selectionName));
    if (!connection || !selection)
        return nullptr;
    const uint8_t notifyEvent = selectionNotifyEvent(connection);
    if (!notifyEvent)
        return nullptr;
    monitor = new CompositingManagerMonitor(connection, selection, notifyEvent, QCoreApplication::instance());
    return monitor;
}

CompositingManagerMonitor::CompositingManagerMonitor(xcb_connection_t* connection, xcb_atom_t selection,
                                                     uint8_t notifyEvent, QObject* parent)
    : QObject(parent), m_connection(connection), m_selection(selection), m_notifyEvent(notifyEvent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Notices asked for before the first answer, so no change falls between the two.
    xcb_xfixes_select_selection_input(connection, X11Connection::rootWindow(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    m_owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
}

CompositingManagerMonitor::~CompositingManagerMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositingManagerMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != m_notifyEvent)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection || notify->owner == m_owner)
        return false;
    const bool wasActive = isActive();
    m_owner = notify->owner;
    // A compositor that hands the selection to its successor stays active: nothing to tell.
    if (isActive() == wasActive)
        return false;
    // Not from inside the event filter: the followers repaint and reshape windows.
    QMetaObject::invokeMethod(
        this, [this, active = isActive()] { emit activeChanged(active); }, Qt::QueuedConnection);
    return false;
}
