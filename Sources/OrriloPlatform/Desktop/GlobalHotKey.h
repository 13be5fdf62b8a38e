#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QtGlobal>
#include <optional>

// One key combination grabbed on the X server's root window, so that its presses reach the
// application whichever window has the keyboard. The Caps Lock and Num Lock variants are grabbed
// too. Results are status codes in the manner of the system hot-key calls: 0 for success,
// eventHotKeyExistsErr when another client holds the combination, eventInternalErr when there is
// no X11 connection (other platforms, offscreen) or the key has no key code. GUI thread only.
class GlobalHotKey : public QAbstractNativeEventFilter
{
public:
    static constexpr int noErr = 0;
    static constexpr int eventHotKeyExistsErr = -9878;
    static constexpr int eventInternalErr = -9868;
    static constexpr int eventNotHandledErr = -9874;

    // Called on the GUI thread for each press (not for the key's auto-repeat).
    using Handler = int (*)(void* userData);

    GlobalHotKey() = default;
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs the key of the keysym (for example 0x32, the key "2") with the modifiers (Qt's: Ctrl
    // is Control, Shift, Alt, Meta). Nothing stays grabbed when it fails.
    int registerHotKey(quint32 keysym, Qt::KeyboardModifiers modifiers);
    void unregisterHotKey();
    bool isRegistered() const { return !m_keycodes.isEmpty(); }

    int installHandler(Handler handler, void* userData);
    void removeHandler();
    bool hasHandler() const { return m_handler != nullptr; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QList<quint8> m_keycodes;
    quint16 m_modifierMask = 0;
    Handler m_handler = nullptr;
    void* m_userData = nullptr;
    bool m_isDown = false;
    std::optional<quint32> m_lastReleaseTime;
};
