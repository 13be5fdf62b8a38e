#include "DBusDaemon.h"

#include <QStandardPaths>

DBusDaemon::DBusDaemon()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_folder.isValid())
        return;
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(daemon,
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:path=") + m_folder.filePath(QStringLiteral("bus"))});
    // The daemon prints its address once it listens.
    while (!m_process.canReadLine()) {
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
