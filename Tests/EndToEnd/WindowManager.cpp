/*
 * Starts a chosen window manager on a private X display, waits until it is ready, and ends it when
 * the object is destroyed. The constructor builds the environment from the display and the test's
 * home. For xfwm4 it first starts the settings service and waits for its bus name. It then
 * launches the manager with its output merged into a log in a temporary folder and polls the
 * display with command-line tools until the manager, and for i3, herbstluftwm and bspwm its setup,
 * is ready. Finished signals record each process's end time relative to m_started. describe()
 * combines those times with /proc state and log tails to explain a failure. The destructor ends
 * the manager before the settings service.
 */
#include "WindowManager.h"

#include "PrivateDisplay.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// How much of what a program wrote goes into a failure's message: its last lines.
constexpr qint64 logTail = 4000;

// Reads one /proc file of the process whole; gives an empty array when it can't be opened, such as
// when the process has already gone.
QByteArray procEntry(qint64 pid, const char* entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processes the given one started, and theirs, with their command lines.
QStringList descendants(qint64 pid)
{
    QStringList found;
    // Scans every numeric /proc entry, keeps those whose parent is pid, and recurses into each, so
    // descendants appear depth first right after their parent.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 child = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray stat = procEntry(child, "stat");
        // Example: "123 (my (prog)) S 45 ..." gives lastIndexOf(')') at the name's closing
        // parenthesis, and +2 skips it and the space, leaving "S 45 ...". Field 0 is then the
        // state and field 1 the parent pid.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != pid)
            continue;
        QByteArray command = procEntry(child, "cmdline");
        // cmdline separates arguments with NUL bytes; replacing them gives a readable line, and
        // trimmed() drops the trailing one.
        command.replace('\0', ' ');
        found << QStringLiteral("%1 [%2] %3")
                     .arg(child)
                     .arg(QString::fromLatin1(fields.at(0)), QString::fromLocal8Bit(command.trimmed()));
        found << descendants(child);
    }
    return found;
}

// A running process: its state, the kernel function it waits in, and what it started.
QString processState(qint64 pid)
{
    // The State line of status, such as "S (sleeping)"; captured(1) is empty when status could not
    // be read.
    const QRegularExpressionMatch state =
        QRegularExpression(QStringLiteral("^State:\\s*(.*)$"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(procEntry(pid, "status")));
    QString text = QStringLiteral("runs as %1, %2, waiting in %3")
                       .arg(pid)
                       .arg(state.captured(1), QString::fromLatin1(procEntry(pid, "wchan")));
    const QStringList children = descendants(pid);
    return text
           + (children.isEmpty() ? QStringLiteral(", with no child process")
                                 : QStringLiteral(", with child processes (") + children.join(QStringLiteral("; "))
                                       + QLatin1Char(')'));
}

// The program the desktop's bus would start for Xfce's settings service.
QString installedSettingsService()
{
    // Gives an empty string when the file is missing or has no Exec line; startSettingsService
    // then fails, and xfwm4 is never started.
    QFile service(QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service"));
    if (!service.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(\\S+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(service.readAll()));
    // Only the program, up to the first whitespace; any arguments on the Exec line are dropped.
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

// bspwm's example settings (its package's bspwmrc, less the hotkey daemon), with four desktops.
QString writeBspwmConfiguration(const TestEnvironment& environment)
{
    const QString path = writeFile(environment.path(QStringLiteral("bspwm/bspwmrc")), "#! /bin/sh\n"
                                                                                      "bspc monitor -d I II III IV\n"
                                                                                      "bspc config border_width 2\n"
                                                                                      "bspc config window_gap 12\n"
                                                                                      "bspc config split_ratio 0.52\n");
    // bspwm runs this file as a program, so it needs the execute bit; owner read, write and
    // execute are set.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Managers that take a settings file get it written into the test's environment as a side effect,
// so this runs once per start. Managers not listed start with no arguments.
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
    case WindowManager::Program::bspwm:
        return {QStringLiteral("-c"), writeBspwmConfiguration(environment)};
    default:
        return {};
    }
}

// Only these three get the test bus's address put into their environment.
bool needsSessionBus(WindowManager::Program program)
{
    return program == WindowManager::Program::xfwm4 || program == WindowManager::Program::kwin
           || program == WindowManager::Program::mutter;
}

} // namespace

// The name is looked up on PATH by isInstalled, started by the constructor, and used as the base
// of the log file's name. The trailing return covers a value outside the enum, since the switch
// has no default.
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
    case Program::jwm:
        return QStringLiteral("jwm");
    case Program::spectrwm:
        return QStringLiteral("spectrwm");
    case Program::herbstluftwm:
        return QStringLiteral("herbstluftwm");
    case Program::bspwm:
        return QStringLiteral("bspwm");
    }
    return {};
}

bool WindowManager::keyboardFollowsPointer() const
{
    // Only these four return true; every other Program returns false.
    switch (m_kind) {
    case Program::awesome:
    case Program::i3:
    case Program::jwm:
    case Program::spectrwm:
        return true;
    default:
        return false;
    }
}

bool WindowManager::isInstalled(Program program)
{
    // True only means an executable of that name is on PATH, not that it will start.
    return !QStandardPaths::findExecutable(programName(program)).isEmpty();
}

WindowManager::WindowManager(const PrivateDisplay& display, const TestEnvironment& environment, Program program,
                             const QString& busAddress)
    : m_kind(program)
{
    // Started first, so every recorded end time and describe()'s seconds count from construction,
    // even when the display failed.
    m_started.start();
    // Connected before any start so an exit is recorded whenever an event loop delivers it, such
    // as during qWaitFor or waitForFinished.
    QObject::connect(&m_process, &QProcess::finished, &m_process, [this] { m_endedAfter = m_started.elapsed(); });
    QObject::connect(&m_settingsService, &QProcess::finished, &m_settingsService,
                     [this] { m_settingsServiceEndedAfter = m_started.elapsed(); });
    // An empty display name means there is no X server. The reason is kept, no process is started,
    // m_running stays false, and describe() reports only that reason.
    if (display.name().isEmpty()) {
        m_displayFailure = display.failure();
        return;
    }
    QProcessEnvironment variables = display.environment();
    variables.insert(QStringLiteral("HOME"), environment.home());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
    // No accessibility bus started on the manager's behalf.
    variables.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (needsSessionBus(program))
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // If the settings service is not ready, the manager is not started. Its process stays
    // NotRunning with no pid, which describe() reports as "was not started".
    if (program == Program::xfwm4 && !startSettingsService(variables, busAddress))
        return;
    if (program == Program::fluxbox)
        writeFluxboxConfiguration(environment);
    m_process.setProcessEnvironment(variables);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Output and errors share one log file named after the program, which describe() reads back.
    m_process.setStandardOutputFile(logOf(programName(m_kind)));
    m_process.start(programName(m_kind), argumentsFor(program, environment));
    // If the process doesn't start within 5 s, m_running stays false.
    if (!m_process.waitForStarted(5000))
        return;
    // A running manager names its check window on the root window; one that ended never will. The
    // bound is the app's own for its launch: only a hang exceeds it, even on a busy machine.
    const auto waitWhileRunning = [&](const std::function<bool()>& shows) {
        // Polls until the manager exits or the check passes, then requires that it still runs. A
        // manager that ended during the wait gives false even if the last check passed.
        return QTest::qWaitFor([&] { return m_process.state() != QProcess::Running || shows(); }, 60000)
               && m_process.state() == QProcess::Running;
    };
    m_running = waitWhileRunning([&] {
        // Once the property is set, xprop's output holds the phrase "window id"; before that it
        // doesn't.
        return display
            .run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QStringLiteral("window id"));
    });
    // i3 is ready once its bar shows.
    if (m_running && program == Program::i3)
        m_running = waitWhileRunning([&] {
            // xdotool prints the ids of matching windows; empty output means no visible window has
            // the class i3bar yet.
            return !display
                        .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--class"), QStringLiteral("^i3bar$")})
                        .isEmpty();
        });
    // herbstluftwm runs its autostart beside: ready once its last rule is in and it has unlocked
    // the monitors it keeps locked until then.
    if (m_running && program == Program::herbstluftwm)
        m_running = waitWhileRunning([&] {
            // Both conditions must hold in the same poll: the "fixedsize" rule, and
            // monitors_locked reading exactly "0".
            return display.run(QStringLiteral("herbstclient"), {QStringLiteral("list_rules")})
                       .contains(QStringLiteral("fixedsize"))
                   && display.run(QStringLiteral("herbstclient"),
                                  {QStringLiteral("get"), QStringLiteral("monitors_locked")})
                          == QStringLiteral("0");
        });
    // bspwm runs its settings file beside: ready once the desktops it names are there.
    if (m_running && program == Program::bspwm)
        m_running = waitWhileRunning([&] {
            // "IV" is the last desktop the settings file names, so its presence means the monitor
            // line has run.
            return display
                .run(QStringLiteral("bspc"), {QStringLiteral("query"), QStringLiteral("-D"), QStringLiteral("--names")})
                .contains(QStringLiteral("IV"));
        });
}

WindowManager::~WindowManager()
{
    // The manager is ended first, so xfwm4 is gone before the service it reads from. For other
    // managers the service never started, and end() returns at once.
    end(m_process, programName(m_kind), m_endedAfter);
    end(m_settingsService, m_settingsServiceProgram, m_settingsServiceEndedAfter);
}

QString WindowManager::logOf(const QString& name) const
{
    // Only the file-name part is used, so a full path such as /a/b/prog and a plain name prog both
    // give prog.log.
    return m_logs.filePath(QFileInfo(name).fileName() + QStringLiteral(".log"));
}

QString WindowManager::describe() const
{
    // A display failure takes precedence, since neither process was started.
    if (!m_displayFailure.isEmpty())
        return programName(m_kind) + QStringLiteral(" was not started: ") + m_displayFailure;
    QString text = describe(m_process, programName(m_kind), m_endedAfter);
    if (!m_settingsServiceProgram.isEmpty())
        text += QLatin1Char('\n') + describe(m_settingsService, m_settingsServiceProgram, m_settingsServiceEndedAfter);
    return text;
}

QString WindowManager::describe(const QProcess& process, const QString& name, qint64 endedAfter) const
{
    QString text = name + QLatin1Char(' ');
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return text + QStringLiteral("did not start: ") + process.errorString();
    // Never started means not running, no pid and no recorded end. A process that ran and ended
    // has endedAfter set by the finished handler.
    if (process.state() == QProcess::NotRunning && process.processId() == 0 && endedAfter < 0)
        return text + QStringLiteral("was not started");
    const QString after = QStringLiteral(" %1 s after the manager's start")
                              .arg((endedAfter < 0 ? m_started.elapsed() : endedAfter) / 1000.0, 0, 'f', 1);
    // A live process is described from /proc: its state, wait channel and children.
    if (process.state() != QProcess::NotRunning)
        text += processState(process.processId()) + QStringLiteral(",") + after;
    else if (process.exitStatus() == QProcess::CrashExit)
        text += QStringLiteral("was ended by signal %1").arg(process.exitCode()) + after;
    else
        text += QStringLiteral("exited with code %1").arg(process.exitCode()) + after;
    QFile log(logOf(name));
    // The log is the file QProcess wrote through setStandardOutputFile; if it can't be read, the
    // reason goes into the message.
    if (!log.open(QIODevice::ReadOnly))
        return text + QStringLiteral("; what it wrote is lost: ") + log.errorString();
    const qint64 size = log.size();
    // Example: a 10000-byte log seeks to 6000 and reads the last 4000 bytes, and a shorter log is
    // read whole. The cut may fall mid-line.
    log.seek(std::max<qint64>(0, size - logTail));
    const QString written = QString::fromLocal8Bit(log.readAll()).trimmed();
    if (written.isEmpty())
        return text + QStringLiteral("; it wrote nothing");
    // ", ending:" marks that earlier output was left out.
    return text + QStringLiteral("; it wrote")
           + (size > logTail ? QStringLiteral(", ending:\n") : QStringLiteral(":\n")) + written;
}

void WindowManager::end(QProcess& process, const QString& name, qint64 endedAfter) const
{
    // A process that never started or already exited needs nothing, which makes the destructor's
    // call harmless for a settings service that was never started.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Only a hang outlasts this, even on a busy machine.
    if (process.waitForFinished(10000))
        return;
    // The description is taken before the kill, so /proc still shows where the process was stuck.
    const QString stuck = describe(process, name, endedAfter);
    process.kill();
    process.waitForFinished(10000);
    // Written to standard error because this runs from the destructor, where no test failure can
    // carry the message.
    std::fprintf(stderr, "%s\n",
                 qPrintable(name + QStringLiteral(" stayed 10 s after SIGTERM and was killed; before that, ") + stuck));
}

bool WindowManager::startSettingsService(const QProcessEnvironment& variables, const QString& busAddress)
{
    const QString program = installedSettingsService();
    // Without a service program or a bus address, nothing starts and m_settingsServiceProgram
    // stays empty, so describe() leaves the service out.
    if (program.isEmpty() || busAddress.isEmpty())
        return false;
    // Set before the start, so describe() and the destructor cover the service even if it fails to
    // start.
    m_settingsServiceProgram = program;
    m_settingsService.setProcessEnvironment(variables);
    m_settingsService.setProcessChannelMode(QProcess::MergedChannels);
    m_settingsService.setStandardOutputFile(logOf(program));
    m_settingsService.start(program, {});
    if (!m_settingsService.waitForStarted(5000))
        return false;
    // The manager asks for its settings as it starts: the service holds its name on the bus first.
    const QString connectionName = QStringLiteral("window-manager-") + QUuid::createUuid().toString();
    bool serving = false;
    {
        // Scoped so the QDBusConnection object is destroyed before disconnectFromBus closes the
        // named connection.
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        // Polls for up to 10 s until the service's name is registered on the bus.
        serving = bus.isConnected()
                  && QTest::qWaitFor(
                      [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")); }, 10000);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    // On false, the service may still be running; the destructor ends it.
    return serving;
}
