#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class PrivateDisplay;

// The accessibility bus of one test, as a desktop with a screen reader has it: at-spi-bus-launcher
// on the test's display and session bus (it starts the bus, whose registry comes when first asked
// for), and a screen reader's view of it through libatspi, the library Orca reads with. Ends with
// the object.
class AccessibilityBus
{
public:
    AccessibilityBus(const PrivateDisplay& display, const QString& sessionBusAddress);
    ~AccessibilityBus();

    bool isRunning() const;
    // `base` made to speak on this bus, with accessibility on.
    QProcessEnvironment applicationEnvironment(QProcessEnvironment base) const;

    // Every element of the application, in tree order: depth, role, name, description, states,
    // actions, value, editable (as AtspiProbe.py reports them). Empty when it cannot be read.
    QList<QJsonObject> tree(qint64 processId);
    // The elements that show.
    QList<QJsonObject> shownTree(qint64 processId);
    // Does the first action of the showing element with that role and name (AT-SPI's role name,
    // "push button"), as a screen reader's user does on it.
    bool press(qint64 processId, const QString& role, const QString& name);
    // Puts the keyboard on the showing element with that role and name, as a screen reader's
    // command to focus it does.
    bool focus(qint64 processId, const QString& role, const QString& name);
    // Starts keeping the events a screen reader listens for; given a running application's process
    // id, returns once that application sends them.
    bool listen(qint64 processId = 0);
    // The events kept since the last call, in the order they came: type, detail, role, name, data
    // (an announcement's message) and time (when the screen reader got it, in milliseconds).
    QList<QJsonObject> events();

    // What a screen reader user would stumble on: a focusable element without a name, an operable
    // one (an action beyond taking the keyboard, a value, editable text, or a Tab stop) that calls
    // itself a filler or a panel.
    static QStringList faults(const QList<QJsonObject>& nodes);
    static bool hasState(const QJsonObject& node, const QString& state);

private:
    QJsonObject ask(const QString& command);

    QProcessEnvironment m_environment;
    QProcess m_launcher;
    QProcess m_probe;
    bool m_ready = false;
};
