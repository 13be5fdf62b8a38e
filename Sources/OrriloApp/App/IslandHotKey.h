#pragma once

#include "OrriloPlatform/Desktop/GlobalHotKey.h"

#include <QObject>

// The global shortcut that shows or hides the island: Command-Shift-2 (Ctrl+Shift+2 here), held
// from the second launch phase to the teardown. A combination that cannot be had is logged and the
// application runs on without it. GUI thread only.
class IslandHotKey : public QObject
{
    Q_OBJECT

public:
    // The key "2" of the ANSI layout, by its symbol.
    static constexpr quint32 keysym = 0x32;
    static constexpr Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier;

    explicit IslandHotKey(QObject* parent = nullptr);

    // Drops an earlier registration and its handler, then grabs the combination and installs the
    // handler; a failure of either leaves nothing half registered.
    void registerIslandOpenHotKey();
    // Releases the combination, then removes the handler.
    void unregisterIslandOpenHotKey();
    bool isRegistered() const { return m_hotKey.isRegistered() && m_hotKey.hasHandler(); }

    // Handles one press: `userData` is the IslandHotKey; the toggle is asked for in a later turn of
    // the event loop and the call returns at once.
    static int islandHotKeyHandler(void* userData);

signals:
    void pressed();

private:
    GlobalHotKey m_hotKey;
};
