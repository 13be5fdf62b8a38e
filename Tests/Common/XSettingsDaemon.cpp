/*
 * Runs xsettingsd on a configuration file kept in its own temporary folder. configure writes the
 * file, start launches the daemon, reload sends SIGHUP so the running daemon reads the file again,
 * and stop or the destructor ends the process. The arguments name the file at construction,
 * whether or not configure has written it yet.
 */
#include "XSettingsDaemon.h"

#include <QFile>
#include <QStandardPaths>

#include <csignal>

XSettingsDaemon::XSettingsDaemon(const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QStringLiteral("xsettingsd"));
    m_process.setArguments({QStringLiteral("--config"), m_folder.filePath(QStringLiteral("xsettingsd.conf"))});
}

XSettingsDaemon::~XSettingsDaemon() { stop(); }

bool XSettingsDaemon::isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("xsettingsd")).isEmpty(); }

bool XSettingsDaemon::configure(const QString& lines)
{
    QFile file(m_folder.filePath(QStringLiteral("xsettingsd.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A newline is added after the given lines, and the flush pushes the bytes out before start or
    // reload reads the file.
    return file.write(lines.toUtf8() + '\n') >= 0 && file.flush();
}

bool XSettingsDaemon::start()
{
    m_process.start();
    // Only confirms that the process launched within 5 seconds, not that it took over the display.
    return m_process.waitForStarted(5000);
}

bool XSettingsDaemon::reload()
{
    // xsettingsd reads its configuration again on SIGHUP.
    return m_process.state() == QProcess::Running && ::kill(pid_t(m_process.processId()), SIGHUP) == 0;
}

void XSettingsDaemon::stop()
{
    // Terminates first and kills only if the daemon has not ended after 3 seconds; both waits are
    // bounded.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString XSettingsDaemon::standardError() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
