/*
 * Keeps one follower of the tray selection's owner per application, parented to the application
 * object. The constructor asks the server for owner-change notices and reads the current owner;
 * the native event filter then updates the cached owner from each notice and queues ownerChanged.
 * Without notices, owner() asks the server on every call.
 */
#include "OrriloPlatform/Desktop/TraySelectionOwner.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11SelectionNotices.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The first screen's tray, the one the icons dock in.
constexpr char selectionName[] = "_NET_SYSTEM_TRAY_S0";

} // namespace

TraySelectionOwner* TraySelectionOwner::instance()
{
    // QPointer turns null once the follower is destroyed, so instance() then makes a new one
    // instead of handing out a dangling pointer.
    static QPointer<TraySelectionOwner> follower;
    if (follower)
        return follower;
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_atom_t selection = X11Connection::atom(QByteArray(selectionName));
    // Nothing to follow: follower stays null, so a later call tries again.
    if (!connection || !selection)
        return nullptr;
    follower = new TraySelectionOwner(connection, selection, QCoreApplication::instance());
    return follower;
}

TraySelectionOwner::TraySelectionOwner(xcb_connection_t* connection, xcb_atom_t selection, QObject* parent)
    : QObject(parent), m_connection(connection), m_selection(selection)
{
    m_notifyEvent = X11SelectionNotices::eventType(connection);
    // Without a notice type no filter is installed and m_owner stays unused; owner() then asks the
    // server each time.
    if (!m_notifyEvent)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Notices asked for before the first answer, so no change falls between the two.
    X11SelectionNotices::askForNotices(connection, selection);
    m_owner = X11SelectionNotices::currentOwner(connection, selection);
}

TraySelectionOwner::~TraySelectionOwner()
{
    if (m_notifyEvent && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

xcb_window_t TraySelectionOwner::owner() const
{
    return m_notifyEvent ? m_owner : X11SelectionNotices::currentOwner(m_connection, m_selection);
}

bool TraySelectionOwner::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    const auto* notify = X11SelectionNotices::noticeFor(eventType, message, m_notifyEvent, m_selection);
    // A notice naming the owner already known is no change, and followers hear nothing; returning
    // false leaves every event to Qt as well.
    if (!notify || notify->owner == m_owner)
        return false;
    m_owner = notify->owner;
    // Not from inside the event filter: the followers create and destroy windows.
    QMetaObject::invokeMethod(this, &TraySelectionOwner::ownerChanged, Qt::QueuedConnection);
    return false;
}
