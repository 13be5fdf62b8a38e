/*
 * Records accessibility updates by installing a plain function as Qt's update handler. That
 * function cannot carry state, so the events go into one file-level list shared by every log. The
 * constructor and the destructor both clear that list.
 */
#include "AccessibleEventLog.h"

#include <algorithm>

namespace {

QList<AccessibleEventLog::Event> recorded;

void record(QAccessibleEvent* event) { recorded.append({event->type(), event->object()}); }

} // namespace

AccessibleEventLog::AccessibleEventLog()
{
    recorded.clear();
    // This replaces whatever handler was installed before. The destructor installs null rather
    // than a previous handler.
    QAccessible::installUpdateHandler(&record);
}

AccessibleEventLog::~AccessibleEventLog()
{
    QAccessible::installUpdateHandler(nullptr);
    recorded.clear();
}

const QList<AccessibleEventLog::Event>& AccessibleEventLog::events() const { return recorded; }

qsizetype AccessibleEventLog::count(QAccessible::Event type, const QObject* object) const
{
    // A null object matches events of every object. A recorded QPointer turns null once its object
    // is deleted, so such events then match only a null query.
    return std::count_if(recorded.begin(), recorded.end(),
                         [&](const Event& event) { return event.type == type && (!object || event.object == object); });
}

void AccessibleEventLog::clear() { recorded.clear(); }
