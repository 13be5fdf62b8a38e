#include "OrriloPlatform/Desktop/CompositingManagerMonitor.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11SelectionNotices.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// A compositing manager of screen 0 owns this selection while it runs.
constexpr char selectionName[] = "_NET_WM_CM_S0";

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
    const uint8_t notifyEvent = X11SelectionNotices::eventType(connection);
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
    X11SelectionNotices::askForNotices(connection, selection);
    m_owner = X11SelectionNotices::currentOwner(connection, selection);
}

CompositingManagerMonitor::~CompositingManagerMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositingManagerMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    const auto* notify = X11SelectionNotices::noticeFor(eventType, message, m_notifyEvent, m_selection);
    if (!notify || notify->owner == m_owner)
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
