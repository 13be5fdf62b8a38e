#include "OrriloPlatform/Desktop/TraySelectionOwner.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QCoreApplication>
#include <QPointer>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

// The first screen's tray, the one the icons dock in.
constexpr char selectionName[] = "_NET_SYSTEM_TRAY_S0";

// Whether the server sends selection notices on this connection; asks for the extension's version
// once, as a client must before its first request of it.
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

TraySelectionOwner* TraySelectionOwner::instance()
{
    static QPointer<TraySelectionOwner> follower;
    if (follower)
        return follower;
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_atom_t selection = X11Connection::atom(QByteArray(selectionName));
    if (!connection || !selection)
        return nullptr;
    follower = new TraySelectionOwner(connection, selection, QCoreApplication::instance());
    return follower;
}

TraySelectionOwner::TraySelectionOwner(xcb_connection_t* connection, xcb_atom_t selection, QObject* parent)
    : QObject(parent), m_connection(connection), m_selection(selection)
{
    m_notifyEvent = selectionNotifyEvent(connection);
    if (!m_notifyEvent)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Notices asked for before the first answer, so no change falls between the two.
    xcb_xfixes_select_selection_input(connection, X11Connection::rootWindow(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_owner = askOwner();
}

TraySelectionOwner::~TraySelectionOwner()
{
    if (m_notifyEvent && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

xcb_window_t TraySelectionOwner::owner() const { return m_notifyEvent ? m_owner : askOwner(); }

xcb_window_t TraySelectionOwner::askOwner() const
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

bool TraySelectionOwner::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != m_notifyEvent)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection || notify->owner == m_owner)
        return false;
    m_owner = notify->owner;
    // Not from inside the event filter: the followers create and destroy windows.
    QMetaObject::invokeMethod(this, &TraySelectionOwner::ownerChanged, Qt::QueuedConnection);
    return false;
}
