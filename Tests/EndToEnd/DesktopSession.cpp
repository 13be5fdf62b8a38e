#include "DesktopSession.h"

#include "OtherXClient.h"
#include "PrivateDisplay.h"
#include "StatusNotifierPixmaps.h"
#include "TestEnvironment.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <functional>

#include <unistd.h>

namespace {

// How much of what a program wrote goes into a failure's message: its last characters.
constexpr qint64 logTail = 3000;
// A session that is not up after this hangs: a busy machine is slow, not that slow.
constexpr int readyTimeout = 90000;

const char* const markVariable = "ORRILO_TEST_DESKTOP_SESSION";
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

struct Piece
{
    QString program;
    QStringList arguments;
    // Installed where the session has it, left out where not (a part the desktop does without).
    bool optional = false;
    // Started again should it end while the session comes up, as its session manager does with the
    // programs that ask it to (xfwm4 and xfce4-panel ask xfce4-session so: xfwm4 may meet a window
    // that vanished under it as it takes over the screen, and end).
    bool restartedAtOnce = false;
};

// What the session starts, in its session manager's order.
QList<Piece> piecesOf(DesktopSession::Desktop desktop)
{
    using Desktop = DesktopSession::Desktop;
    switch (desktop) {
    case Desktop::mate:
        // mate-settings-daemon in the Initialization phase, then the required window manager and panel.
        return {{QStringLiteral("mate-settings-daemon"), {}},
                {QStringLiteral("marco"), {}},
                {QStringLiteral("mate-panel"), {}}};
    case Desktop::flashback:
        return {{QStringLiteral("/usr/libexec/gsd-xsettings"), {}, true},
                {QStringLiteral("gnome-flashback"), {}},
                {QStringLiteral("metacity"), {}},
                {QStringLiteral("gnome-panel"), {}}};
    case Desktop::cinnamon:
        return {{QStringLiteral("csd-xsettings"), {}},
                {QStringLiteral("csd-clipboard"), {}},
                {QStringLiteral("cinnamon"), {}}};
    case Desktop::plasma:
        return {{QStringLiteral("startplasma-x11"), {}}};
    case Desktop::xfce:
        // xfsettingsd stays in the foreground so that its end is seen; it is the same daemon.
        return {{QStringLiteral("xfsettingsd"), {QStringLiteral("--no-daemon")}},
                {QStringLiteral("xfwm4"), {}, false, true},
                {QStringLiteral("xfce4-panel"), {}, false, true},
                {QStringLiteral("xfce4-clipman"), {}}};
    }
    return {};
}

// The package that brings each program, for a message when it is missing.
QString packageOf(const QString& program)
{
    static const QHash<QString, QString> packages{
        {QStringLiteral("mate-settings-daemon"), QStringLiteral("mate-settings-daemon")},
        {QStringLiteral("marco"), QStringLiteral("marco")},
        {QStringLiteral("mate-panel"), QStringLiteral("mate-panel")},
        {QStringLiteral("gnome-flashback"), QStringLiteral("gnome-flashback")},
        {QStringLiteral("metacity"), QStringLiteral("metacity")},
        {QStringLiteral("gnome-panel"), QStringLiteral("gnome-panel")},
        {QStringLiteral("csd-xsettings"), QStringLiteral("cinnamon-settings-daemon")},
        {QStringLiteral("csd-clipboard"), QStringLiteral("cinnamon-settings-daemon")},
        {QStringLiteral("cinnamon"), QStringLiteral("cinnamon")},
        {QStringLiteral("startplasma-x11"), QStringLiteral("plasma-workspace")},
        {QStringLiteral("xfsettingsd"), QStringLiteral("xfce4-settings")},
        {QStringLiteral("xfwm4"), QStringLiteral("xfwm4")},
        {QStringLiteral("xfce4-panel"), QStringLiteral("xfce4-panel")},
        {QStringLiteral("xfce4-clipman"), QStringLiteral("xfce4-clipman")},
    };
    return packages.value(program, program);
}

bool isInstalled(const QString& program)
{
    return QFileInfo(program).isAbsolute() ? QFileInfo(program).isExecutable()
                                           : !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray procEntry(qint64 pid, const char* entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Running and not a zombie waiting to be reaped.
bool isAlive(qint64 pid)
{
    const QByteArray stat = procEntry(pid, "stat");
    if (stat.isEmpty())
        return false;
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && stat.size() > end + 2 && stat.at(end + 2) != 'Z';
}

QString commandLine(qint64 pid)
{
    QByteArray command = procEntry(pid, "cmdline");
    command.replace('\0', ' ');
    return QString::fromLocal8Bit(command.trimmed());
}

// Calls `use` with a connection of its own to the bus at that address.
template <typename Use>
auto withBus(const QString& address, Use use)
{
    const QString name = QStringLiteral("desktop-session-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Disconnect
    {
        QString name;
        ~Disconnect() { QDBusConnection::disconnectFromBus(name); }
    } disconnect{name};
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    return use(connection);
}

} // namespace

struct DesktopSession::Program
{
    QString name;
    QString program;
    QStringList arguments;
    QString log;
    QProcess process;
    // When it ended, in milliseconds after the session's start; -1 while it runs.
    qint64 endedAfter = -1;
    bool restartedAtOnce = false;
    // When it ended before it was started again, as above; -1 while it has not been.
    qint64 restartedAfter = -1;
};

QList<DesktopSession::Desktop> DesktopSession::all()
{
    return {Desktop::mate, Desktop::flashback, Desktop::cinnamon, Desktop::plasma, Desktop::xfce};
}

QString DesktopSession::name(Desktop desktop)
{
    switch (desktop) {
    case Desktop::mate:
        return QStringLiteral("MATE");
    case Desktop::flashback:
        return QStringLiteral("Flashback");
    case Desktop::cinnamon:
        return QStringLiteral("Cinnamon");
    case Desktop::plasma:
        return QStringLiteral("Plasma");
    case Desktop::xfce:
        return QStringLiteral("Xfce");
    }
    return {};
}

QString DesktopSession::currentDesktop(Desktop desktop)
{
    switch (desktop) {
    case Desktop::mate:
        return QStringLiteral("MATE");
    case Desktop::flashback:
        return QStringLiteral("GNOME-Flashback:GNOME");
    case Desktop::cinnamon:
        return QStringLiteral("X-Cinnamon");
    case Desktop::plasma:
        return QStringLiteral("KDE");
    case Desktop::xfce:
        return QStringLiteral("XFCE");
    }
    return {};
}

DesktopSession::Tray DesktopSession::tray(Desktop desktop)
{
    // Cinnamon's tray docks XEmbed icons only (StatusNotifierItems would need xapp-sn-watcher);
    // gnome-panel's notification area of the default layout hosts no StatusNotifierItems, though
    // gnome-flashback runs a watcher.
    return desktop == Desktop::cinnamon || desktop == Desktop::flashback ? Tray::xembed : Tray::statusNotifierItems;
}

bool DesktopSession::trayIconSeesThePointer(Desktop desktop)
{
    // A StatusNotifierItem (MATE's notification area) is drawn by the panel, which tells the item
    // of clicks only; Cinnamon's tray draws its docked icons itself and passes on clicks only.
    return tray(desktop) == Tray::xembed && desktop != Desktop::cinnamon;
}

QStringList DesktopSession::busServices(Desktop desktop)
{
    // Every desktop keeps its GSettings in dconf.
    QStringList services{QStringLiteral("ca.desrt.dconf")};
    switch (desktop) {
    case Desktop::mate:
        // mate-panel's applets of its default layout run as services of their own.
        services << QStringLiteral("org.mate.panel.applet.NotificationAreaAppletFactory")
                 << QStringLiteral("org.mate.panel.applet.ClockAppletFactory")
                 << QStringLiteral("org.mate.panel.applet.WnckletFactory");
        break;
    case Desktop::plasma:
        services << QStringLiteral("org.kde.kded5") << QStringLiteral("org.kde.kglobalaccel")
                 << QStringLiteral("org.kde.ActivityManager") << QStringLiteral("org.kde.KSplash")
                 << QStringLiteral("org.kde.plasma.Notifications") << QStringLiteral("org.kde.kiod5")
                 << QStringLiteral("org.kde.kscreen") << QStringLiteral("org.kde.LogoutPrompt")
                 << QStringLiteral("org.kde.Shutdown");
        break;
    case Desktop::xfce:
        services << QStringLiteral("org.xfce.Xfconf");
        break;
    case Desktop::flashback:
    case Desktop::cinnamon:
        break;
    }
    return services;
}

QStringList DesktopSession::missingPrograms(Desktop desktop)
{
    QStringList missing;
    for (const Piece& piece : piecesOf(desktop)) {
        if (!piece.optional && !isInstalled(piece.program))
            missing << piece.program + QStringLiteral(" (") + packageOf(piece.program) + QLatin1Char(')');
    }
    // plasmashell needs a shell to show: the desktop's own comes with plasma-desktop.
    if (desktop == Desktop::plasma
        && !QFileInfo::exists(QStringLiteral("/usr/share/plasma/shells/org.kde.plasma.desktop")))
        missing << QStringLiteral("Plasma's desktop shell (plasma-desktop)");
    return missing;
}

DesktopSession::DesktopSession(Desktop desktop, const PrivateDisplay& display, const TestEnvironment& environment,
                               const QString& busAddress)
    : m_desktop(desktop), m_display(display), m_busAddress(busAddress), m_home(environment.home()),
      m_configHome(environment.configHome())
{
    m_started.start();
    if (display.name().isEmpty() || busAddress.isEmpty() || !m_folder.isValid() || !missingPrograms(desktop).isEmpty())
        return;
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment variables = display.environment();
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    variables.insert(QStringLiteral("HOME"), environment.home());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
    variables.insert(QStringLiteral("XDG_DATA_HOME"), environment.dataHome());
    variables.insert(QStringLiteral("XDG_STATE_HOME"), environment.home() + QStringLiteral("/.local/state"));
    variables.insert(QStringLiteral("XDG_CACHE_HOME"), environment.home() + QStringLiteral("/.cache"));
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    variables.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    variables.insert(QStringLiteral("XDG_SESSION_CLASS"), QStringLiteral("user"));
    variables.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), currentDesktop(desktop));
    // The accessibility bus and GVfs's daemons are not among the bus's services: asked for, they
    // would only be waited for.
    variables.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    variables.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
    variables.remove(QStringLiteral("SESSION_MANAGER"));
    variables.remove(QStringLiteral("XDG_SESSION_DESKTOP"));
    variables.remove(QStringLiteral("DESKTOP_SESSION"));
    // The session's name, as the display manager sets it, and what the login scripts add for it
    // (Debian's /etc/X11/Xsession.d).
    const auto session = [&](const QString& name, const QString& dataDirectory) {
        variables.insert(QStringLiteral("DESKTOP_SESSION"), name);
        variables.insert(QStringLiteral("XDG_SESSION_DESKTOP"), name);
        variables.insert(QStringLiteral("GDMSESSION"), name);
        if (!dataDirectory.isEmpty())
            variables.insert(QStringLiteral("XDG_DATA_DIRS"),
                             dataDirectory + QStringLiteral(":/usr/local/share/:/usr/share/"));
    };
    switch (desktop) {
    case Desktop::mate:
        session(QStringLiteral("mate"), QStringLiteral("/usr/share/mate"));
        variables.insert(QStringLiteral("GTK_OVERLAY_SCROLLING"), QStringLiteral("0"));
        variables.insert(QStringLiteral("CLUTTER_BACKEND"), QStringLiteral("x11,*"));
        break;
    case Desktop::flashback:
        session(QStringLiteral("gnome-flashback-metacity"), QStringLiteral("/usr/share/gnome"));
        break;
    case Desktop::cinnamon:
        session(QStringLiteral("cinnamon"), QStringLiteral("/usr/share/gnome"));
        break;
    case Desktop::plasma:
        session(QStringLiteral("plasma"), QString());
        break;
    case Desktop::xfce:
        session(QStringLiteral("xfce"), QStringLiteral("/usr/share/xfce4"));
        variables.insert(QStringLiteral("XDG_MENU_PREFIX"), QStringLiteral("xfce-"));
        break;
    }
    variables.insert(QString::fromLatin1(markVariable), m_folder.path());
    m_environment = variables;

    // A login starts on a display that holds nothing of an earlier session: what a window manager
    // that has gone announced on the root window would pass for the new one's.
    for (const char* property : {"_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"})
        display.run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("-remove"), QLatin1String(property)});
    prepareHome();
    handEnvironmentToBus();
    // Every session's autostart makes the user's folders first (Desktop, Pictures, ...) and names
    // them in user-dirs.dirs; it ends before the desktop's programs read them.
    if (isInstalled(QStringLiteral("xdg-user-dirs-update"))) {
        QProcess folders;
        folders.setProcessEnvironment(m_environment);
        folders.start(QStringLiteral("xdg-user-dirs-update"), {});
        folders.waitForFinished(30000);
    }
    for (const Piece& piece : piecesOf(desktop)) {
        if (piece.optional && !isInstalled(piece.program))
            continue;
        if (!startProgram(piece.program, piece.arguments, piece.restartedAtOnce))
            return;
    }
    m_running = waitUntilReady();
    // What ksmserver hands the programs of a Plasma session: the address of the session manager.
    if (const std::optional<QString> sessionManager = plasmaSessionManager())
        m_environment.insert(QStringLiteral("SESSION_MANAGER"), *sessionManager);
    // And what startplasma sets for them before: KDE's session variables (by which Qt takes KDE's
    // look) and the scale of Plasma's display settings, as the panel that starts the user's
    // programs has them.
    if (m_desktop == Desktop::plasma && m_running)
        takeVariablesOf(QStringLiteral("plasmashell"));
}

void DesktopSession::takeVariablesOf(const QString& program)
{
    const QList<qint64> found = processesOf(QStandardPaths::findExecutable(program));
    if (found.isEmpty())
        return;
    for (const QByteArray& entry : procEntry(found.first(), "environ").split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            m_environment.insert(QString::fromLocal8Bit(entry.left(equals)),
                                 QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
}

std::optional<QString> DesktopSession::plasmaSessionManager() const
{
    if (m_desktop != Desktop::plasma)
        return std::nullopt;
    // ksmserver writes its address and process id to KSMserver_<display> in the runtime folder.
    QString display = m_display.name();
    display.replace(QLatin1Char(':'), QLatin1Char('_'));
    QFile file(m_environment.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/KSMserver_") + display);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString address = QString::fromLocal8Bit(file.readLine()).trimmed();
    return address.isEmpty() ? std::nullopt : std::optional<QString>(address);
}

void DesktopSession::logOut()
{
    if (m_desktop == Desktop::plasma && m_running) {
        // As the menu's Log Out without its confirmation: ksmserver saves the session, ends its
        // programs and itself, and the session's start script ends with it.
        withBus(m_busAddress, [](QDBusConnection& connection) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QStringLiteral("org.kde.ksmserver"), QStringLiteral("/KSMServer"),
                                               QStringLiteral("org.kde.KSMServerInterface"), QStringLiteral("logout"));
            call << 0 << 0 << 0;
            connection.call(call, QDBus::Block, 30000);
            return true;
        });
        QTest::qWaitFor(
            [&] {
                return std::none_of(m_programs.cbegin(), m_programs.cend(),
                                    [](const auto& program) { return program->process.state() == QProcess::Running; });
            },
            60000);
    }
    stop();
}

QList<qint64> DesktopSession::processesOf(const QString& executable) const
{
    QList<qint64> found;
    const QString target = QFileInfo(executable).canonicalFilePath();
    for (const qint64 pid : processes())
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == target)
            found.append(pid);
    return found;
}

DesktopSession::~DesktopSession() { stop(); }

void DesktopSession::prepareHome() const
{
    QDir().mkpath(m_configHome);
    if (m_desktop == Desktop::xfce) {
        // At its first start the panel asks whether to take the default layout or one empty
        // panel; this is the answer a new user gives (the panel then copies the defaults the same way).
        const QString channels = m_configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
        const QString panel = channels + QStringLiteral("/xfce4-panel.xml");
        QDir().mkpath(channels);
        if (!QFileInfo::exists(panel))
            QFile::copy(QStringLiteral("/etc/xdg/xfce4/panel/default.xml"), panel);
    }
}

void DesktopSession::handEnvironmentToBus() const
{
    // As the login scripts do (dbus-update-activation-environment --all): services the bus starts
    // for the session run in it, with its home and its mark.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> variables;
    for (const QString& key : m_environment.keys())
        variables.insert(key, m_environment.value(key));
    withBus(m_busAddress, [&](QDBusConnection& connection) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        call << QVariant::fromValue(variables);
        connection.call(call, QDBus::Block, 10000);
        return true;
    });
}

bool DesktopSession::startProgram(const QString& program, const QStringList& arguments, bool restartedAtOnce)
{
    auto started = std::make_shared<Program>();
    started->name = QFileInfo(program).fileName();
    started->program = program;
    started->arguments = arguments;
    started->restartedAtOnce = restartedAtOnce;
    Program* raw = started.get();
    QObject::connect(&started->process, &QProcess::finished, &started->process,
                     [this, raw] { raw->endedAfter = m_started.elapsed(); });
    started->process.setProcessEnvironment(m_environment);
    started->process.setWorkingDirectory(m_home);
    started->process.setProcessChannelMode(QProcess::MergedChannels);
    started->log = m_folder.filePath(started->name + QStringLiteral("-%1.log").arg(m_programs.size()));
    started->process.setStandardOutputFile(started->log);
    started->process.start(program, arguments);
    m_programs.append(started);
    return started->process.waitForStarted(10000);
}

void DesktopSession::restart(Program& program)
{
    program.restartedAfter = program.endedAfter >= 0 ? program.endedAfter : m_started.elapsed();
    program.endedAfter = -1;
    // What it wrote before it ended stays in its log, before what it writes now.
    program.process.setStandardOutputFile(program.log, QIODevice::Append);
    program.process.start(program.program, program.arguments);
    program.process.waitForStarted(10000);
}

bool DesktopSession::start(const QString& program, const QStringList& arguments)
{
    return startProgram(program, arguments);
}

bool DesktopSession::waitUntilReady()
{
    return QTest::qWaitFor(
               [&] {
                   for (const auto& program : m_programs) {
                       if (program->process.state() == QProcess::Running)
                           continue;
                       if (program->restartedAtOnce && program->restartedAfter < 0) {
                           restart(*program);
                           continue;
                       }
                       // startplasma-x11 hands the session on and waits for its end; the others stay.
                       return true;
                   }
                   return missingParts().isEmpty();
               },
               readyTimeout)
           && missingParts().isEmpty() && std::all_of(m_programs.cbegin(), m_programs.cend(), [](const auto& program) {
                  return program->process.state() == QProcess::Running;
              });
}

bool DesktopSession::selectionOwned(const char* selection) const
{
    OtherXClient client(m_display.name());
    return client.isOwned(selection);
}

bool DesktopSession::hasStatusNotifierHost() const
{
    return withBus(m_busAddress, [](QDBusConnection& connection) {
        QDBusInterface properties(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), connection);
        const QDBusReply<QDBusVariant> reply =
            properties.call(QStringLiteral("Get"), watcherService, QStringLiteral("IsStatusNotifierHostRegistered"));
        return reply.isValid() && reply.value().variant().toBool();
    });
}

std::optional<QRect> DesktopSession::workArea() const { return m_display.workArea(); }

QStringList DesktopSession::missingParts() const
{
    QStringList missing;
    if (!m_display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
             .contains(QStringLiteral("window id")))
        missing << QStringLiteral("the window manager");
    const std::optional<QRect> area = workArea();
    if (!area || area->height() >= screenSize().height())
        missing << QStringLiteral("the panel's edge of the work area");
    if (tray(m_desktop) == Tray::xembed ? !selectionOwned("_NET_SYSTEM_TRAY_S0") : !hasStatusNotifierHost())
        missing << QStringLiteral("the panel's tray");
    if (m_desktop == Desktop::plasma && !plasmaSessionManager())
        missing << QStringLiteral("ksmserver");
    // Plasma publishes no XSETTINGS of its own.
    if (m_desktop != Desktop::plasma
        && (m_desktop != Desktop::flashback || isInstalled(QStringLiteral("/usr/libexec/gsd-xsettings")))
        && !selectionOwned("_XSETTINGS_S0"))
        missing << QStringLiteral("the settings daemon's XSETTINGS");
    return missing;
}

QSize DesktopSession::screenSize() const
{
    if (m_screenSize.isEmpty()) {
        const QString root = m_display.run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(root);
        const QRegularExpressionMatch height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(root);
        if (width.hasMatch() && height.hasMatch())
            m_screenSize = QSize(width.captured(1).toInt(), height.captured(1).toInt());
    }
    return m_screenSize;
}

QImage DesktopSession::screen() const
{
    return QImage::fromData(
        m_display.runRaw(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}),
        "PNG");
}

QList<qint64> DesktopSession::processes() const
{
    QList<qint64> found;
    const QByteArray mark = QByteArray(markVariable) + '=' + m_folder.path().toLocal8Bit();
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == self || !isAlive(pid))
            continue;
        if (procEntry(pid, "environ").split('\0').contains(mark))
            found.append(pid);
    }
    for (const auto& program : m_programs) {
        const qint64 pid = program->process.processId();
        if (pid > 0 && isAlive(pid) && !found.contains(pid))
            found.append(pid);
    }
    return found;
}

void DesktopSession::stop()
{
    QList<qint64> remaining = processes();
    for (const qint64 pid : remaining)
        ::kill(pid_t(pid), SIGTERM);
    // Some of them save their state as they go: a moment for that, then the rest is killed.
    QTest::qWaitFor(
        [&] {
            remaining.removeIf([](qint64 pid) { return !isAlive(pid); });
            return remaining.isEmpty();
        },
        5000);
    for (const qint64 pid : remaining)
        ::kill(pid_t(pid), SIGKILL);
    for (const auto& program : m_programs)
        program->process.waitForFinished(5000);
    // What the killed ones started while they went.
    for (const qint64 pid : processes())
        ::kill(pid_t(pid), SIGKILL);
    m_programs.clear();
    m_running = false;
}

QString DesktopSession::describe() const
{
    QString text = name(m_desktop) + QStringLiteral(" session");
    if (m_display.name().isEmpty())
        return text + QStringLiteral(": no display: ") + m_display.failure();
    if (m_busAddress.isEmpty())
        return text + QStringLiteral(": no session bus");
    if (const QStringList missing = missingPrograms(m_desktop); !missing.isEmpty())
        return text + QStringLiteral(": not installed: ") + missing.join(QStringLiteral(", "))
               + QStringLiteral("; scripts/install-deps --tests installs them");
    const QStringList missing = missingParts();
    text += missing.isEmpty() ? QStringLiteral(": all parts up")
                              : QStringLiteral(": missing ") + missing.join(QStringLiteral(", "));
    text += QStringLiteral(" after %1 s").arg(m_started.elapsed() / 1000.0, 0, 'f', 1);
    for (const auto& program : m_programs) {
        text += QStringLiteral("\n") + program->name + QLatin1Char(' ');
        if (program->restartedAfter >= 0)
            text += QStringLiteral("(ended %1 s after the session's start and started again) ")
                        .arg(program->restartedAfter / 1000.0, 0, 'f', 1);
        if (program->process.state() == QProcess::Running)
            text += QStringLiteral("runs as %1").arg(program->process.processId());
        else if (program->process.error() == QProcess::FailedToStart)
            text += QStringLiteral("did not start: ") + program->process.errorString();
        else
            text += QStringLiteral("ended (%1 %2) %3 s after the session's start")
                        .arg(program->process.exitStatus() == QProcess::CrashExit ? QStringLiteral("signal")
                                                                                  : QStringLiteral("code"))
                        .arg(program->process.exitCode())
                        .arg(program->endedAfter / 1000.0, 0, 'f', 1);
    }
    QStringList others;
    for (const qint64 pid : processes())
        others << QStringLiteral("%1 %2").arg(pid).arg(commandLine(pid));
    text += QStringLiteral("\nprocesses of the session: ") + others.join(QStringLiteral("; "));
    const QFileInfoList logs = QDir(m_folder.path()).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (const QFileInfo& log : logs) {
        QFile file(log.filePath());
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            continue;
        // Less the sound library's complaints about the display's missing sound card.
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.startsWith("ALSA lib") && !line.trimmed().isEmpty())
                lines.append(QString::fromLocal8Bit(line));
        text += QStringLiteral("\n--- ") + log.fileName() + QStringLiteral(" (end):\n")
                + lines.join(QLatin1Char('\n')).right(logTail);
    }
    return text;
}

QStringList DesktopSession::registeredItems() const
{
    return withBus(m_busAddress, [](QDBusConnection& connection) {
        QDBusInterface properties(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), connection);
        const QDBusReply<QDBusVariant> reply =
            properties.call(QStringLiteral("Get"), watcherService, QStringLiteral("RegisteredStatusNotifierItems"));
        return reply.isValid() ? reply.value().variant().toStringList() : QStringList();
    });
}

QProcessEnvironment DesktopSession::environmentFor(QProcessEnvironment base) const
{
    for (const QString& key : m_environment.keys())
        base.insert(key, m_environment.value(key));
    return base;
}

namespace {

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// An icon's opaque pixels, and the clear ones around them.
struct IconMask
{
    QSize size;
    QList<QPoint> opaque;
    QList<QRgb> colors;
    QList<QPoint> clear;
    QRgb foreground = 0;
};

IconMask maskOf(const QImage& icon)
{
    IconMask mask;
    mask.size = icon.size();
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) >= 250) {
                mask.opaque.append(QPoint(x, y));
                mask.colors.append(pixel);
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
            } else if (qAlpha(pixel) <= 5) {
                mask.clear.append(QPoint(x, y));
            }
        }
    }
    if (!mask.opaque.isEmpty())
        mask.foreground =
            qRgb(int(red / mask.opaque.size()), int(green / mask.opaque.size()), int(blue / mask.opaque.size()));
    return mask;
}

// Whether the icon shows on the screen with its top-left corner at `at`: its opaque pixels as they
// are, its clear ones one even background that differs from them.
bool showsAt(const QImage& screen, const IconMask& icon, QPoint at)
{
    constexpr int tolerance = 40;
    const qsizetype allowedMisses = icon.opaque.size() / 10;
    qsizetype misses = 0;
    for (qsizetype i = 0; i < icon.opaque.size(); ++i) {
        const QPoint point = at + icon.opaque.at(i);
        if (!near(icon.colors.at(i), screen.pixel(point), tolerance) && ++misses > allowedMisses)
            return false;
    }
    QList<QRgb> clear;
    clear.reserve(icon.clear.size());
    for (const QPoint& point : icon.clear)
        clear.append(screen.pixel(at + point));
    std::sort(clear.begin(), clear.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    const QRgb background = clear.at(clear.size() / 2);
    const auto even =
        std::count_if(clear.cbegin(), clear.cend(), [&](QRgb c) { return near(c, background, tolerance); });
    return even * 10 >= qsizetype(clear.size()) * 8 && !near(background, icon.foreground, tolerance);
}

} // namespace

std::optional<QRect> DesktopSession::notifierItemFrame(const QString& id) const
{
    QList<QImage> pixmaps;
    withBus(m_busAddress, [&](QDBusConnection& connection) {
        for (const QString& item : registeredItems()) {
            // "service/path", or the service alone for the usual path.
            const qsizetype slash = item.indexOf(QLatin1Char('/'));
            const QString service = slash < 0 ? item : item.left(slash);
            const QString path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash);
            QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), connection);
            const QDBusReply<QDBusVariant> itemId = properties.call(
                QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Id"));
            if (itemId.isValid() && itemId.value().variant().toString() == id)
                pixmaps += statusNotifierPixmaps(connection, service, path);
        }
        return true;
    });
    const std::optional<QRect> area = workArea();
    const QImage shot = screen().convertToFormat(QImage::Format_RGB32);
    if (pixmaps.isEmpty() || !area || shot.isNull())
        return std::nullopt;
    // The panels: the screen's edges outside the work area.
    const QRect whole = shot.rect();
    const QList<QRect> panels{QRect(0, 0, whole.width(), area->top()),
                              QRect(0, area->bottom() + 1, whole.width(), whole.bottom() - area->bottom()),
                              QRect(0, 0, area->left(), whole.height()),
                              QRect(area->right() + 1, 0, whole.right() - area->right(), whole.height())};
    // The tray draws the pixmap of its icon size, or one scaled to it.
    QList<IconMask> icons;
    for (const QImage& pixmap : pixmaps) {
        icons.append(maskOf(pixmap));
        // Up to twice the panel's usual sizes, for a desktop at 200 %.
        for (const int side : {16, 18, 20, 22, 24, 32, 36, 40, 44, 48})
            if (side != pixmap.width())
                icons.append(maskOf(pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    icons.removeIf([](const IconMask& icon) { return icon.opaque.size() < 8 || icon.clear.size() < 8; });
    for (const IconMask& icon : icons) {
        for (const QRect& panel : panels) {
            for (int y = panel.top(); y + icon.size.height() <= panel.bottom() + 1; ++y)
                for (int x = panel.left(); x + icon.size.width() <= panel.right() + 1; ++x)
                    if (showsAt(shot, icon, QPoint(x, y)))
                        return QRect(QPoint(x, y), icon.size);
        }
    }
    return std::nullopt;
}

std::optional<QRect> DesktopSession::dockedIconFrame(const QString& title) const
{
    const QString window = m_display.visibleWindow(title);
    if (window.isEmpty())
        return std::nullopt;
    const QString tree =
        m_display.run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), window});
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(tree);
    const QRegularExpressionMatch parent =
        QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree);
    if (!root.hasMatch() || !parent.hasMatch() || root.captured(1) == parent.captured(1))
        return std::nullopt;
    const std::optional<QRect> frame = m_display.frame(window);
    if (!frame || frame->isEmpty() || !QRect(QPoint(0, 0), screenSize()).contains(*frame))
        return std::nullopt;
    // Drawn there: the icon's pixels stand out from the panel's.
    const QImage shown = screen().copy(*frame).convertToFormat(QImage::Format_RGB32);
    QList<QRgb> pixels;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            pixels.append(shown.pixel(x, y));
    if (pixels.isEmpty())
        return std::nullopt;
    std::sort(pixels.begin(), pixels.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    const QRgb background = pixels.at(pixels.size() / 2);
    const auto standingOut =
        std::count_if(pixels.cbegin(), pixels.cend(), [&](QRgb pixel) { return !near(pixel, background, 48); });
    if (standingOut < 8)
        return std::nullopt;
    return frame;
}
