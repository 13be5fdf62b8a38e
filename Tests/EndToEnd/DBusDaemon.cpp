/*
 * Runs a private dbus-daemon whose configuration file is written into a temporary folder for the
 * named services. It learns the daemon's address from the first line the daemon prints. An empty
 * m_address marks every failure. The destructor terminates the daemon and kills it after 5 s.
 * clientProcessIds() opens a throwaway connection under a fresh name to map the bus's unique names
 * to process ids.
 */
#include "DBusDaemon.h"

#include "PrivateBusConfiguration.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QUuid>

DBusDaemon::DBusDaemon(const QStringList& services)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Returning here leaves m_address empty, which both address() and clientProcessIds() read as
    // not started.
    if (daemon.isEmpty() || !m_folder.isValid())
        return;
    const QString configuration = writePrivateBusConfiguration(m_folder.path(), services);
    if (configuration.isEmpty())
        return;
    // Standard output stays piped, because --print-address=1 writes the address there.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(daemon, {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1"),
                             QStringLiteral("--address=unix:path=") + m_folder.filePath(QStringLiteral("bus"))});
    // The daemon prints its address once it listens.
    while (!m_process.canReadLine()) {
        // Each wait lasts up to 10 s; a daemon that stays silent that long leaves m_address empty,
        // yet keeps running until the destructor ends it.
        if (!m_process.waitForReadyRead(10000))
            return;
    }
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
}

DBusDaemon::~DBusDaemon()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QList<qint64> DBusDaemon::clientProcessIds() const
{
    QList<qint64> processes;
    if (m_address.isEmpty())
        return processes;
    // A fresh name on each call keeps Qt from handing back a connection registered under an
    // earlier name.
    const QString name = QStringLiteral("clients-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QDBusConnection connection = QDBusConnection::connectToBus(m_address, name);
        if (QDBusConnectionInterface* bus = connection.interface()) {
            const qint64 self = QCoreApplication::applicationPid();
            for (const QString& client : bus->registeredServiceNames().value()) {
                // Only unique names (starting with ':') are connections; a well-known name belongs
                // to one of them and would repeat its process.
                if (!client.startsWith(QLatin1Char(':')))
                    continue;
                const qint64 process = bus->servicePid(client).value();
                // A failed lookup gives no positive id and is skipped; this test's own connection
                // is excluded, and a process with several connections is listed once.
                if (process > 0 && process != self && !processes.contains(process))
                    processes.append(process);
            }
        }
    }
    // Runs after the inner scope, so the local connection object is already gone when its name is
    // released.
    QDBusConnection::disconnectFromBus(name);
    return processes;
}
