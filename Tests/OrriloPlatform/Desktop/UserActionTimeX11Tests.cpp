/*
 * Drives real input with xdotool on an X display and checks what UserActionTime records. Each key
 * or button press on the application's window raises pressCount by exactly one and moves latest to
 * a later server time. After the release, the test waits for latest to move on from the press,
 * then expects pressCount unchanged. The test skips itself unless Qt runs on xcb and xdotool is
 * installed.
 */
#include "OrriloPlatform/Desktop/UserActionTime.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11TimestampGuard.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Succeeds only if xdotool exits with 0 within 10 seconds. A hang, a start failure or a nonzero
// exit gives false.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

} // namespace

// Keys and buttons pressed on the application's windows count as the user's presses, dated by the
// server, whether Qt hears them through the core protocol or XInput 2; releasing them does not
// count again: a key released after a window opened is no new action of the user's.
TEST(UserActionTimeOnX11, CountsKeysAndButtonsPressedButNotTheirRelease)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    X11TimestampGuard guard;
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    xcb_connection_t* connection = X11Connection::connection();
    // Focus is set straight through XCB so that the keys xdotool sends reach this window. The
    // flush sends the request at once.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    // The window spans x 100 to 299 and y 100 to 249, so the point 200,175 lies inside it and the
    // button press lands on it.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("175")}));

    const struct
    {
        const char* what;
        QStringList press;
        QStringList release;
    } cases[] = {
        {"button",
         {QStringLiteral("mousedown"), QStringLiteral("1")},
         {QStringLiteral("mouseup"), QStringLiteral("1")}},
        {"key", {QStringLiteral("keydown"), QStringLiteral("a")}, {QStringLiteral("keyup"), QStringLiteral("a")}},
    };
    for (const auto& action : cases) {
        SCOPED_TRACE(action.what);
        // before and earlier are read per case, so the button's events cannot spoil the key's
        // checks.
        const uint64_t before = UserActionTime::pressCount();
        const std::optional<xcb_timestamp_t> earlier = UserActionTime::latest();
        ASSERT_TRUE(xdotool(action.press));
        EXPECT_TRUE(QTest::qWaitFor([&] { return UserActionTime::pressCount() == before + 1; }, 5000));
        ASSERT_TRUE(UserActionTime::latest());
        // isLater compares server times. When there was no earlier time at all, the check passes.
        EXPECT_TRUE(!earlier || X11Connection::isLater(*UserActionTime::latest(), *earlier));
        const std::optional<xcb_timestamp_t> pressed = UserActionTime::latest();

        ASSERT_TRUE(xdotool(action.release));
        EXPECT_TRUE(QTest::qWaitFor([&] { return UserActionTime::latest() != pressed; }, 5000));
        EXPECT_EQ(UserActionTime::pressCount(), before + 1);
    }
}
