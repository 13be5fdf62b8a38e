#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <functional>

// Sees the chosen kinds of events of the whole application before their receivers do, for as long
// as it exists: it installs itself as an application event filter and removes itself when deleted.
// The handler answers true to consume an event.
class ApplicationEventMonitor : public QObject
{
public:
    using Handler = std::function<bool(QObject* receiver, QEvent* event)>;

    ApplicationEventMonitor(QList<QEvent::Type> types, Handler handler);
    ~ApplicationEventMonitor() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QList<QEvent::Type> m_types;
    Handler m_handler;
};
