/*
 * Starts the AT-SPI bus launcher on the test's display and session bus, waits until it owns
 * org.a11y.Bus, then starts a Python probe and talks to it line by line. Each command is one line
 * on the probe's stdin, and each answer is one JSON object line on its stdout. m_ready is set only
 * when the probe's greeting arrives, and every query returns an empty result while the bus is not
 * running. shownTree and faults interpret the node lists the probe returns.
 */
#include "AccessibilityBus.h"

#include "PrivateDisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

namespace {

// Milliseconds allowed for each wait for more of the probe's output.
constexpr int answerTimeout = 60000;

QStringList strings(const QJsonValue& list)
{
    QStringList result;
    for (const QJsonValue& each : list.toArray())
        result << each.toString();
    return result;
}

QString describe(const QJsonObject& node)
{
    return node.value(QStringLiteral("role")).toString() + QStringLiteral(" \"")
           + node.value(QStringLiteral("name")).toString() + QLatin1Char('"');
}

} // namespace

AccessibilityBus::AccessibilityBus(const PrivateDisplay& display, const QString& sessionBusAddress)
{
    // Without a display or a bus address nothing starts and m_ready stays false, so every query
    // answers empty.
    if (display.name().isEmpty() || sessionBusAddress.isEmpty())
        return;
    m_environment = display.environment();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    // Dropping an inherited address makes the launcher and probe find their bus through this
    // session bus instead.
    m_environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // No settings service is asked: accessibility is on by the launcher's own word.
    m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_launcher.setProcessEnvironment(m_environment);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The launcher's output is discarded, while its errors go to the test's own stderr.
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                     {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
    if (!m_launcher.waitForStarted(10000))
        return;
    // The launcher is there once it owns its name on the session bus.
    const QString connectionName = QStringLiteral("a11y-watch-") + QUuid::createUuid().toString();
    bool registered = false;
    {
        // The scope destroys this handle before disconnectFromBus, so no reference to the
        // connection remains when it is closed.
        QDBusConnection bus = QDBusConnection::connectToBus(sessionBusAddress, connectionName);
        registered = QTest::qWaitFor(
            [&] {
                // interface() can be null while the connection is not up, so each poll checks it
                // before asking.
                return bus.interface() && bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
            },
            30000);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!registered)
        return;
    m_probe.setProcessEnvironment(m_environment);
    m_probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORRILO_ATSPI_PROBE)});
    // An empty ask reads the probe's first line. A timeout, a line that is not JSON or an empty
    // object leaves m_ready false.
    m_ready = m_probe.waitForStarted(10000) && !ask(QString()).isEmpty();
}

AccessibilityBus::~AccessibilityBus()
{
    // The probe stops first, while the bus it reads still exists; each process gets 5 seconds
    // after terminate before it is killed.
    for (QProcess* process : {&m_probe, &m_launcher}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool AccessibilityBus::isRunning() const { return m_ready && m_probe.state() == QProcess::Running; }

QProcessEnvironment AccessibilityBus::applicationEnvironment(QProcessEnvironment base) const
{
    // Only the bus address comes from m_environment; the display and the other variables stay as
    // base has them.
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                m_environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
    base.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    base.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return base;
}

QJsonObject AccessibilityBus::ask(const QString& command)
{
    // An empty command reads the greeting the probe prints once it is up.
    if (!command.isEmpty())
        m_probe.write(command.toUtf8() + '\n');
    // A line is read only when it is complete, and each wait for more bytes may take up to
    // answerTimeout. An answer that arrives in pieces can therefore take longer than 60 seconds in
    // total.
    while (!m_probe.canReadLine()) {
        if (!m_probe.waitForReadyRead(answerTimeout))
            return {};
    }
    // A line that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(m_probe.readLine()).object();
}

QList<QJsonObject> AccessibilityBus::tree(qint64 processId)
{
    QList<QJsonObject> nodes;
    if (!isRunning())
        return nodes;
    // A failed ask gives an empty object, whose missing nodes key yields an empty array, so the
    // list stays empty.
    for (const QJsonValue& node :
         ask(QStringLiteral("tree %1").arg(processId)).value(QStringLiteral("nodes")).toArray())
        nodes << node.toObject();
    return nodes;
}

QList<QJsonObject> AccessibilityBus::shownTree(qint64 processId)
{
    // A hidden element hides what it holds.
    QList<QJsonObject> shown;
    // Example: depths 1 showing, 2 not showing, 3, 3, 2 showing. The hidden depth-2 node sets
    // hiddenDepth to 2, both depth-3 nodes are skipped, and the next depth-2 node clears
    // hiddenDepth and is kept.
    int hiddenDepth = -1;
    for (const QJsonObject& node : tree(processId)) {
        const int depth = node.value(QStringLiteral("depth")).toInt();
        if (hiddenDepth >= 0 && depth > hiddenDepth)
            continue;
        hiddenDepth = -1;
        if (!hasState(node, QStringLiteral("showing"))) {
            hiddenDepth = depth;
            continue;
        }
        shown << node;
    }
    return shown;
}

bool AccessibilityBus::press(qint64 processId, const QString& role, const QString& name)
{
    // Sends, for example, "press 1234 push button|OK": the role and name are joined by '|' after
    // the process id. The result is the answer's pressed flag, which is false on a timeout.
    return isRunning()
           && ask(QStringLiteral("press %1 %2|%3").arg(processId).arg(role, name))
                  .value(QStringLiteral("pressed"))
                  .toBool();
}

bool AccessibilityBus::focus(qint64 processId, const QString& role, const QString& name)
{
    return isRunning()
           && ask(QStringLiteral("focus %1 %2|%3").arg(processId).arg(role, name))
                  .value(QStringLiteral("focused"))
                  .toBool();
}

bool AccessibilityBus::listen(qint64 processId)
{
    // Zero or a negative id sends a plain listen that waits for no application.
    const QString command = processId > 0 ? QStringLiteral("listen %1").arg(processId) : QStringLiteral("listen");
    return isRunning() && ask(command).value(QStringLiteral("ready")).toBool();
}

QList<QJsonObject> AccessibilityBus::events()
{
    QList<QJsonObject> kept;
    if (!isRunning())
        return kept;
    for (const QJsonValue& event : ask(QStringLiteral("events")).value(QStringLiteral("events")).toArray())
        kept << event.toObject();
    return kept;
}

bool AccessibilityBus::hasState(const QJsonObject& node, const QString& state)
{
    return strings(node.value(QStringLiteral("states"))).contains(state);
}

QStringList AccessibilityBus::faults(const QList<QJsonObject>& nodes)
{
    QStringList found;
    for (const QJsonObject& node : nodes) {
        // A node the probe could not read is reported once and not checked further.
        if (node.contains(QStringLiteral("error"))) {
            found << QStringLiteral("unreadable: ") + node.value(QStringLiteral("error")).toString();
            continue;
        }
        const QString role = node.value(QStringLiteral("role")).toString();
        const bool focusable = hasState(node, QStringLiteral("focusable"));
        const bool focused = hasState(node, QStringLiteral("focused"));
        QStringList actions = strings(node.value(QStringLiteral("actions")));
        // SetFocus is removed, so being able to take the keyboard does not count as an action.
        actions.removeAll(QStringLiteral("SetFocus"));
        const bool operable = focusable || !actions.isEmpty() || !node.value(QStringLiteral("value")).isNull()
                              || node.value(QStringLiteral("editable")).toBool();
        // Focused counts as well, so an element that holds the keyboard without stating focusable
        // is still checked for a name; a name made only of spaces counts as none.
        if ((focusable || focused) && node.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            found << QStringLiteral("focusable without a name: ") + describe(node);
        if (operable && (role == QStringLiteral("filler") || role == QStringLiteral("panel")))
            found << QStringLiteral("operable filler or panel: ") + describe(node);
    }
    return found;
}
