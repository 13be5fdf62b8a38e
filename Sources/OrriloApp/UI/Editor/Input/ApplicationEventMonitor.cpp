/*
 * Filters every event the application dispatches and hands those of the listed types to the
 * handler, whose answer decides whether the event stops there.
 */
#include "UI/Editor/Input/ApplicationEventMonitor.h"

#include <QCoreApplication>

ApplicationEventMonitor::ApplicationEventMonitor(QList<QEvent::Type> types, Handler handler)
    : m_types(std::move(types)), m_handler(std::move(handler))
{
    // Without an application instance, no filter is installed and the monitor sees nothing.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ApplicationEventMonitor::~ApplicationEventMonitor()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ApplicationEventMonitor::eventFilter(QObject* receiver, QEvent* event)
{
    // Unlisted types, or an empty handler, let the event pass on untouched.
    if (!m_types.contains(event->type()) || !m_handler)
        return false;
    return m_handler(receiver, event);
}
