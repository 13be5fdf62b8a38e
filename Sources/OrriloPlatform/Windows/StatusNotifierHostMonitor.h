#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

// Whether the session has a tray that shows StatusNotifierItems: the watcher's name has an owner
// and the watcher reports a registered host. The first answer is asked for at construction; later
// ones follow the watcher's name and its host signals.
class StatusNotifierHostMonitor : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierHostMonitor(QDBusConnection bus, QObject* parent = nullptr);

    bool isHostAvailable() const { return !m_watcherOwner.isEmpty() && m_hostRegistered; }
    // The unique name of the watcher's owner; a new one means a watcher that has not heard of us.
    QString watcherOwner() const { return m_watcherOwner; }

signals:
    void changed();

private slots:
    void onHostsChanged();

private:
    void setState(const QString& owner, bool hostRegistered);
    void readHostRegistered();
    // Listens to the host signals of the watcher of that unique name, and no longer to the last
    // one's; none for an empty name.
    void followHostSignalsOf(const QString& owner);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    QString m_watcherOwner;
    QString m_signalSender;
    bool m_hostRegistered = false;
};
