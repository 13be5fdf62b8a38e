/*
 * Grabs the island's global key combination and turns each press into a queued pressed() signal.
 * If either registration step fails, what was set up is undone again.
 */
#include "App/IslandHotKey.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QPointer>

IslandHotKey::IslandHotKey(QObject* parent) : QObject(parent) {}

void IslandHotKey::registerIslandOpenHotKey()
{
    unregisterIslandOpenHotKey();
    const int registered = m_hotKey.registerHotKey(keysym, modifiers);
    if (registered != GlobalHotKey::noErr) {
        SystemLog::log(QStringLiteral("Failed to register Cmd+Shift+2 island hotkey: ") + QString::number(registered));
        return;
    }
    const int installed = m_hotKey.installHandler(islandHotKeyHandler, this);
    if (installed != GlobalHotKey::noErr) {
        SystemLog::log(QStringLiteral("Failed to install island hotkey event handler: ") + QString::number(installed));
        m_hotKey.unregisterHotKey();
        m_hotKey.removeHandler();
    }
}

void IslandHotKey::unregisterIslandOpenHotKey()
{
    if (m_hotKey.isRegistered())
        m_hotKey.unregisterHotKey();
    if (m_hotKey.hasHandler())
        m_hotKey.removeHandler();
}

int IslandHotKey::islandHotKeyHandler(void* userData)
{
    if (!userData)
        return GlobalHotKey::eventNotHandledErr;
    // The emit runs in a later turn of the event loop on the object's thread. The QPointer check
    // drops it if the IslandHotKey was destroyed by then.
    QPointer<IslandHotKey> hotKey(static_cast<IslandHotKey*>(userData));
    QMetaObject::invokeMethod(
        hotKey.data(),
        [hotKey] {
            if (hotKey)
                emit hotKey->pressed();
        },
        Qt::QueuedConnection);
    return GlobalHotKey::noErr;
}
