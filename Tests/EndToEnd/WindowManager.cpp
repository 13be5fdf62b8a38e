#include "WindowManager.h"

#include "PrivateDisplay.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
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

// i3 with nothing but its bar along the bottom; the first line marks the file as i3's own format.
QString writeI3Configuration(const TestEnvironment& environment)
{
    return writeFile(environment.path(QStringLiteral("i3/config")), "# i3 config file (v4)\n"
                                                                    "font pango:DejaVu Sans 8\n"
                                                                    "bar {\n"
                                                                    "    position bottom\n"
                                                                    "}\n");
}

// fluxbox with its own settings, less its wallpaper: the helper that sets it shows a message window
// (which takes the keyboard) wherever it finds no program to draw the picture with. fluxbox fills in
// the rest of its folder around the overlay.
void writeFluxboxConfiguration(const TestEnvironment& environment)
{
    writeFile(environment.home() + QStringLiteral("/.fluxbox/overlay"), "background: none\n");
}

QStringList argumentsFor(WindowManager::Program program, const TestEnvironment& environment)
{
    switch (program) {
    case WindowManager::Program::openbox:
        return {QStringLiteral("--sm-disable")};
    case WindowManager::Program::xfwm4:
        return {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")};
    case WindowManager::Program::kwin:
        return {QStringLiteral("--replace")};
    case WindowManager::Program::mutter:
        return {QStringLiteral("--x11"), QStringLiteral("--replace"), QStringLiteral("--sm-disable")};
    case WindowManager::Program::i3:
        return {QStringLiteral("-c"), writeI3Configuration(environment)};
    default:
        return {};
    }
}

bool needsSessionBus(WindowManager::Program program)
{
    return program == WindowManager::Program::xfwm4 || program == WindowManager::Program::kwin
           || program == WindowManager::Program::mutter;
}

} // namespace

QString WindowManager::programName(Program program)
{
    switch (program) {
    case Program::openbox:
        return QStringLiteral("openbox");
    case Program::xfwm4:
        return QStringLiteral("xfwm4");
    case Program::kwin:
        return QStringLiteral("kwin_x11");
    case Program::mutter:
        return QStringLiteral("mutter");
    case Program::icewm:
        return QStringLiteral("icewm");
    case Program::matchbox:
        return QStringLiteral("matchbox-window-manager");
    case Program::i3:
        return QStringLiteral("i3");
    case Program::fluxbox:
        return QStringLiteral("fluxbox");
    case Program::awesome:
        return QStringLiteral("awesome");
    }
    return {};
}

bool WindowManager::isInstalled(Program program)
{
    return !QStandardPaths::findExecutable(programName(program)).isEmpty();
}

WindowManager::WindowManager(const PrivateDisplay& display, const TestEnvironment& environment, Program program,
                             const QString& busAddress)
{
    QProcessEnvironment variables = display.environment();
    variables.insert(QStringLiteral("HOME"), environment.home());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
    // No accessibility bus started on the manager's behalf.
    variables.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (needsSessionBus(program))
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    if (program == Program::xfwm4 && !startSettingsService(variables, busAddress))
        return;
    if (program == Program::fluxbox)
        writeFluxboxConfiguration(environment);
    m_process.setProcessEnvironment(variables);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(programName(program), argumentsFor(program, environment));
    if (!m_process.waitForStarted(5000))
        return;
    // A running manager names its check window on the root window.
    m_running = QTest::qWaitFor(
        [&] {
            return display
                .run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        },
        30000);
    if (m_running && program == Program::i3)
        m_running = QTest::qWaitFor(
            [&] {
                return !display
                            .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                             QStringLiteral("--class"), QStringLiteral("^i3bar$")})
                            .isEmpty();
            },
            30000);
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
