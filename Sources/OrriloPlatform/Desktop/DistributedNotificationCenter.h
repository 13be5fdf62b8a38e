#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class QDBusMessage;

// Notifications between processes of one user: a signal on the D-Bus session bus carrying the
// notification name and a user-info map. The session bus admits only the same user; signals of
// any other shape, and senders known to run as another user, are ignored.
class DistributedNotificationCenter : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    // The signal: object path "/DistributedNotificationCenter", interface
    // "app.orrilo.DistributedNotificationCenter", member "Post", arguments (name, user info) "sa{sv}".
    static QString objectPath();
    static QString interfaceName();
    static QString memberName();

    // Lives on the GUI thread.
    static DistributedNotificationCenter& defaultCenter();

    // Runs `handler` on the GUI thread for each notification of that name. Returns a token for
    // removeObserver, or 0 when no session bus is available.
    quint64 addObserver(const QString& name, Handler handler);
    void removeObserver(quint64 token);
    // Posts a notification and waits until the bus has taken it (so the caller may exit at once);
    // false when no session bus is available or the bus did not take it. User-info values travel as
    // D-Bus variants: strings, numbers, Booleans, lists and maps of them.
    static bool post(const QString& name, const QVariantMap& userInfo);

private slots:
    void handlePost(const QDBusMessage& message);

private:
    DistributedNotificationCenter();

    struct Observer
    {
        QString name;
        Handler handler;
    };

    QMutex m_connectionMutex; // guards m_connected
    bool m_connected = false;
    QMutex m_mutex; // guards the observers
    QHash<quint64, Observer> m_observers;
    quint64 m_lastToken = 0;
};
