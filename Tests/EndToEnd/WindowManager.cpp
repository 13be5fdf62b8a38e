#include "WindowManager.h"

#include "PrivateDisplay.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

namespace {

void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The program the desktop's bus would start for Xfce's settings service.
QString installedSettingsService()
{
    QFile service(QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service"));
    if (!service.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(\\S+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(service.readAll()));
    return exec.hasMatch() ? exec.captured(1) : QString();
}

} // namespace

WindowManager::WindowManager(const PrivateDisplay& display, const TestEnvironment& environment, Program program,
                             const QString& busAddress)
{
    QProcessEnvironment variables = display.environment();
    variables.insert(QStringLiteral("HOME"), environment.home());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
    // No accessibility bus started on the manager's behalf.
    variables.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (program == Program::xfwm4) {
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        if (!startSettingsService(variables, busAddress))
            return;
    }
    m_process.setProcessEnvironment(variables);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    if (program == Program::xfwm4)
        m_process.start(QStringLiteral("xfwm4"),
                        {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")});
    else
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(5000))
        return;
    // A running manager names its check window on the root window.
    m_running = QTest::qWaitFor(
        [&] {
            return display
                .run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        },
        10000);
}

WindowManager::~WindowManager()
{
    end(m_process);
    end(m_settingsService);
}

bool WindowManager::startSettingsService(const QProcessEnvironment& variables, const QString& busAddress)
{
    const QString program = installedSettingsService();
    if (program.isEmpty() || busAddress.isEmpty())
        return false;
    m_settingsService.setProcessEnvironment(variables);
    m_settingsService.setStandardOutputFile(QProcess::nullDevice());
    m_settingsService.setStandardErrorFile(QProcess::nullDevice());
    m_settingsService.start(program, {});
    if (!m_settingsService.waitForStarted(5000))
        return false;
    // The manager asks for its settings as it starts: the service holds its name on the bus first.
    const QString connectionName = QStringLiteral("window-manager-") + QUuid::createUuid().toString();
    bool serving = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        serving = bus.isConnected()
                  && QTest::qWaitFor(
                      [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")); }, 10000);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return serving;
}
