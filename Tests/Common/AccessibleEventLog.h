#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>

// The accessibility events this process sends while the log lives, as assistive technologies would
// get them over the bridge: what happened and to which object. One log at a time.
class AccessibleEventLog
{
public:
    struct Event
    {
        QAccessible::Event type;
        QPointer<QObject> object;
    };

    AccessibleEventLog();
    ~AccessibleEventLog();
    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    const QList<Event>& events() const;
    // The events of that type, of any object or of `object` alone.
    qsizetype count(QAccessible::Event type, const QObject* object = nullptr) const;
    void clear();
};
