#include "OrriloPlatform/Desktop/GlobalHotKey.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// Combinations nothing else on the test display uses: Ctrl+Alt+Shift+F9 and F10.
constexpr quint32 keysymF9 = 0xffc6;
constexpr quint32 keysymF10 = 0xffc7;
const Qt::KeyboardModifiers combination = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

int countPress(void* userData)
{
    ++*static_cast<int*>(userData);
    return GlobalHotKey::noErr;
}

bool skipWithoutX11()
{
    return QGuiApplication::platformName() != QLatin1String("xcb")
           || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Another X client holding a key combination, as another program would.
class OtherClient
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool grab(quint32 keysym, quint16 modifiers)
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, root, modifiers, codes[0],
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(codes);
        xcb_key_symbols_free(symbols);
        free(error);
        return !error;
    }

private:
    xcb_connection_t* m_connection;
};

} // namespace

TEST(GlobalHotKeyOnX11, APressFromAnywhereCallsTheHandlerOnce)
{
    if (skipWithoutX11())
        GTEST_SKIP() << "needs an X display and xdotool";
    GlobalHotKey hotKey;
    int presses = 0;
    ASSERT_EQ(hotKey.registerHotKey(keysymF9, combination), GlobalHotKey::noErr);
    ASSERT_EQ(hotKey.installHandler(countPress, &presses), GlobalHotKey::noErr);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+F9")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 1; }));

    // With Num Lock on, and held down long enough for the key to repeat: still one call per press.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+shift+F9")}));
    QTest::qWait(900);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+shift+F9")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 2; })) << presses;

    // Part of the combination is not the combination. A second hot key pressed afterwards marks the
    // moment the partial one has been delivered.
    GlobalHotKey marker;
    int markers = 0;
    ASSERT_EQ(marker.registerHotKey(keysymF10, combination), GlobalHotKey::noErr);
    ASSERT_EQ(marker.installHandler(countPress, &markers), GlobalHotKey::noErr);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+F9")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+F10")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers == 1; }));
    EXPECT_EQ(presses, 2);

    hotKey.unregisterHotKey();
    EXPECT_FALSE(hotKey.isRegistered());
    // Released: another client can take it now.
    OtherClient other;
    EXPECT_TRUE(other.grab(keysymF9, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
}

TEST(GlobalHotKeyOnX11, ACombinationHeldByAnotherProgramIsReportedAndNothingStaysGrabbed)
{
    if (skipWithoutX11())
        GTEST_SKIP() << "needs an X display";
    {
        OtherClient other;
        // The other program holds only the Caps Lock variant.
        ASSERT_TRUE(
            other.grab(keysymF9, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
        GlobalHotKey hotKey;
        EXPECT_EQ(hotKey.registerHotKey(keysymF9, combination), GlobalHotKey::eventHotKeyExistsErr);
        EXPECT_FALSE(hotKey.isRegistered());
        // What this client had grabbed before finding the clash is released again.
        OtherClient third;
        EXPECT_TRUE(third.grab(keysymF9, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    }
    GlobalHotKey hotKey;
    EXPECT_EQ(hotKey.registerHotKey(keysymF9, combination), GlobalHotKey::noErr);
}
