#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One application per desktop session. The first launch holds a well-known name on the session bus
// and answers org.freedesktop.Application's Activate on the object path named after it; a later
// launch finds the name taken, asks its holder to come forward through that call, and ends. Without
// a session bus each launch runs on its own. GUI thread only.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim {
        // This launch holds the name: it runs.
        first,
        // Another launch holds it and was asked to come forward: this one ends.
        handedOver,
        // No bus to ask: this launch runs on its own.
        alone,
    };

    // `serviceName` a valid well-known bus name (nameFor() makes one).
    explicit SingleInstance(QString serviceName, QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // A bus name for the application of that identifier, for the user whose configuration lives in
    // `configurationFolder`: two launches that keep their settings in different folders are two
    // users of the bus, and each may run.
    static QString nameFor(const QString& applicationIdentifier, const QString& configurationFolder);
    // The object path of org.freedesktop.Application for a bus name ("a.b.C" gives "/a/b/C").
    static QString objectPathFor(const QString& serviceName);

    Claim claim();

signals:
    // Another launch asked this one to come forward.
    void activationRequested();

public slots:
    // org.freedesktop.Application.Activate, called by a later launch.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

private:
    bool registerName();

    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_registered = false;
};
