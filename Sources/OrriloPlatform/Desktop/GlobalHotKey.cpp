#include "OrriloPlatform/Desktop/GlobalHotKey.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QCoreApplication>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr quint16 lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Modifiers that tell combinations apart; Caps Lock and Num Lock (Mod2) do not.
constexpr quint16 significantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

quint16 x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

GlobalHotKey::~GlobalHotKey()
{
    removeHandler();
    unregisterHotKey();
}

int GlobalHotKey::registerHotKey(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    unregisterHotKey();
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection || !root)
        return eventInternalErr;

    QList<quint8> keycodes;
    if (xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection)) {
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
            for (xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
                if (!keycodes.contains(*code))
                    keycodes.append(*code);
            std::free(codes);
        }
        xcb_key_symbols_free(symbols);
    }
    if (keycodes.isEmpty())
        return eventInternalErr;

    const quint16 mask = x11Modifiers(modifiers);
    QList<xcb_void_cookie_t> cookies;
    for (const quint8 keycode : keycodes)
        for (const quint16 variant : lockVariants)
            cookies.append(xcb_grab_key_checked(connection, 1, root, quint16(mask | variant), keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    if (taken) {
        // Another client holds some variant: release the ones this client got.
        for (const quint8 keycode : keycodes)
            for (const quint16 variant : lockVariants)
                xcb_ungrab_key(connection, keycode, root, quint16(mask | variant));
        xcb_flush(connection);
        return eventHotKeyExistsErr;
    }
    m_keycodes = keycodes;
    m_modifierMask = mask;
    m_isDown = false;
    return noErr;
}

void GlobalHotKey::unregisterHotKey()
{
    if (m_keycodes.isEmpty())
        return;
    if (xcb_connection_t* connection = X11Connection::connection()) {
        const xcb_window_t root = X11Connection::rootWindow();
        for (const quint8 keycode : std::as_const(m_keycodes))
            for (const quint16 variant : lockVariants)
                xcb_ungrab_key(connection, keycode, root, quint16(m_modifierMask | variant));
        xcb_flush(connection);
    }
    m_keycodes.clear();
}

int GlobalHotKey::installHandler(Handler handler, void* userData)
{
    if (!handler || !QCoreApplication::instance())
        return eventInternalErr;
    if (!m_handler)
        QCoreApplication::instance()->installNativeEventFilter(this);
    m_handler = handler;
    m_userData = userData;
    return noErr;
}

void GlobalHotKey::removeHandler()
{
    if (m_handler && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    m_handler = nullptr;
    m_userData = nullptr;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_handler || m_keycodes.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (!m_keycodes.contains(key->detail))
        return false;
    // The release ends the press whatever modifiers are still held.
    if (type == XCB_KEY_RELEASE) {
        const bool wasDown = m_isDown;
        m_isDown = false;
        m_lastReleaseTime = key->time;
        return wasDown;
    }
    if ((key->state & significantModifiers) != m_modifierMask)
        return false;
    // A held key repeats: either presses without releases, or release-press pairs that carry the
    // same time. One press, one call.
    const bool repeats = m_isDown || (m_lastReleaseTime && key->time == *m_lastReleaseTime);
    m_isDown = true;
    if (repeats)
        return true;
    m_handler(m_userData);
    return true;
}
