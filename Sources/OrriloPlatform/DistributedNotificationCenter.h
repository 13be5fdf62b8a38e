#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// Notifications between processes of one user: a signal on the D-Bus session bus carrying the
// notification name and a user-info map. The session bus admits only the same user; signals of
// any other shape are ignored.
class DistributedNotificationCenter : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    static DistributedNotificationCenter& defaultCenter();

    // Runs `handler` on the GUI thread for each notification of that name. Returns a token for
    // removeObserver, or 0 when no session bus is available.
    quint64 addObserver(const QString& name, Handler handler);
    void removeObserver(quint64 token);
    // Posts a notification; false when no session bus is available.
    static bool post(const QString& name, const QVariantMap& userInfo);
};
