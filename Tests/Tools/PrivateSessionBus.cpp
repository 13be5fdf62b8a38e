/*
 * Starts one dbus-daemon for the whole test process on first request and stops it when googletest
 * tears down its global environments. BusDaemon is registered as such an environment while the
 * program loads, and PrivateSessionBus::start forwards to it. The daemon listens on a socket in a
 * temporary folder, where its configuration is written too.
 */
#include "PrivateSessionBus.h"

#include "PrivateBusConfiguration.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class BusDaemon : public ::testing::Environment
{
public:
    QString start()
    {
        // m_failed is set before any step can fail, so after one failed try every later call
        // returns the empty address at once without starting another daemon.
        if (!m_address.isEmpty() || m_failed)
            return m_address;
        m_failed = true;
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_folder.isValid())
            return {};
        const QString configuration = writePrivateBusConfiguration(m_folder.path());
        if (configuration.isEmpty())
            return {};
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->setStandardErrorFile(QProcess::nullDevice());
        m_process->start(daemon, {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address=1"),
                                  QStringLiteral("--address=unix:path=") + m_folder.filePath(QStringLiteral("bus"))});
        // The daemon prints its address once it listens.
        while (!m_process->canReadLine()) {
            if (!m_process->waitForReadyRead(10000))
                return {};
        }
        m_address = QString::fromUtf8(m_process->readLine()).trimmed();
        // Set in this process's environment, so every program it starts afterwards inherits the
        // private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        m_failed = m_address.isEmpty();
        return m_address;
    }

    void TearDown() override
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_address;
    bool m_failed = false;
};

// Registered during static initialization, before the tests run; googletest takes ownership of the
// environment it is given.
BusDaemon* const busDaemon = static_cast<BusDaemon*>(::testing::AddGlobalTestEnvironment(new BusDaemon));

} // namespace

namespace PrivateSessionBus {

QString start() { return busDaemon->start(); }

} // namespace PrivateSessionBus
