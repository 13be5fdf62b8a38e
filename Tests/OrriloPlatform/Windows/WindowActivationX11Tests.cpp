#include "OrriloPlatform/Windows/WindowActivation.h"

#include "OrriloPlatform/Desktop/UserActionTime.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11FocusEvents.h"
#include "OtherXClient.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

xcb_window_t inputFocus()
{
    xcb_connection_t* connection = X11Connection::connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

bool hasWaitingRequest(const QWidget& window)
{
    return window.findChild<QObject*>(QStringLiteral("PendingActivation"), Qt::FindDirectChildrenOnly) != nullptr;
}

// Two windows of the application side by side, shown.
struct TwoWindows
{
    QWidget first;
    QWidget second;

    TwoWindows()
    {
        first.setGeometry(100, 100, 200, 150);
        second.setGeometry(400, 100, 200, 150);
        first.show();
        second.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&first) && QTest::qWaitForWindowExposed(&second); }
};

// Each test's two windows, on the session's X display.
class WindowActivationOnX11 : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !X11Connection::connection())
            GTEST_SKIP() << "needs an X display";
        windows.emplace();
        ASSERT_TRUE(windows->exposed());
    }

    std::optional<TwoWindows> windows;
};

} // namespace

// The user opens one window of the application and at once another (a key on the island, then the
// editor it opens). The window manager hands the second the keyboard as it maps it; the request for
// the first, still waiting to see whether the manager answered it, must not take the keyboard back.
TEST_F(WindowActivationOnX11, TheWindowTheUserOpenedLastKeepsTheKeyboard)
{
    QWidget& first = windows->first;
    QWidget& second = windows->second;

    WindowActivation::activateForUser(&first);
    ASSERT_EQ(inputFocus(), xcb_window_t(first.winId()));
    ASSERT_TRUE(hasWaitingRequest(first));
    // What a window manager does as it maps the window the user opened next.
    xcb_set_input_focus(X11Connection::connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(second.winId()),
                        XCB_CURRENT_TIME);
    WindowActivation::activateForUser(&second);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !hasWaitingRequest(first) && !hasWaitingRequest(second); }));
    EXPECT_EQ(inputFocus(), xcb_window_t(second.winId()));
}

// A window manager may pass the keyboard on to a window of its own choice just after it granted the
// request (xfwm4 does so from a window that closed just before): when that is another window of
// the application, the window the user asked for takes the keyboard back, also when the manager
// gave it the keyboard as it mapped it, before the request, and after the release of the key that
// asked for it. Once the user has pressed a key or a button since, the keyboard stays where it went.
TEST_F(WindowActivationOnX11, AKeyboardPassedOnToAnotherWindowOfTheApplicationComesBack)
{
    QWidget& asked = windows->first;
    QWidget& other = windows->second;
    // What a window manager does as it hands the keyboard to a window.
    auto focus = [&](QWidget& window) {
        xcb_connection_t* connection = X11Connection::connection();
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.winId()),
                            X11Connection::serverTime().value_or(XCB_CURRENT_TIME));
        xcb_flush(connection);
    };
    const auto now = [] { return X11Connection::serverTime().value_or(XCB_CURRENT_TIME); };

    for (const bool heldAlready : {false, true}) {
        SCOPED_TRACE(heldAlready ? "held already" : "asked for");
        focus(heldAlready ? asked : other);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return inputFocus() == xcb_window_t((heldAlready ? asked : other).winId()); }));
        WindowActivation::activateForUser(&asked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus() == xcb_window_t(asked.winId()); }));
        UserActionTime::note(now());
        focus(other);
        EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus() == xcb_window_t(asked.winId()); }, 5000));

        // A click of the user's since: the request lets go, and the keyboard stays where it is passed.
        UserActionTime::notePress(now());
        focus(other);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !hasWaitingRequest(asked); }, 5000));
        EXPECT_EQ(inputFocus(), xcb_window_t(other.winId()));
    }
}

// A manager whose keyboard follows the pointer hands it to the window the user moves the pointer
// onto, also just after a request: there it stays, and the request lets go. Passed on to a window
// the pointer did not move onto, it comes back as before.
TEST_F(WindowActivationOnX11, AKeyboardThatFollowsThePointerStaysWhereTheUserMovedIt)
{
    QWidget& asked = windows->first;
    QWidget& other = windows->second;
    xcb_connection_t* connection = X11Connection::connection();
    const auto pointAt = [&](QPoint point) {
        xcb_warp_pointer(connection, XCB_NONE, X11Connection::rootWindow(), 0, 0, 0, 0, int16_t(point.x()),
                         int16_t(point.y()));
        xcb_flush(connection);
    };
    const struct
    {
        const char* name;
        QPoint pointerTo;
        bool staysWithOther;
    } cases[] = {
        {"the pointer moved onto the window it was passed to", other.mapToGlobal(other.rect().center()), true},
        {"the pointer moved where no window is", other.mapToGlobal(QPoint(0, 400)), false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        pointAt(asked.mapToGlobal(asked.rect().center()));
        // Dated now, as a request of the island's is: an earlier test's later focus would outdate
        // the user's last action.
        WindowActivation::activateForUser(&asked, X11Connection::serverTime());
        ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus() == xcb_window_t(asked.winId()); }));
        ASSERT_TRUE(hasWaitingRequest(asked));

        // What the manager does as the pointer comes into a window.
        pointAt(each.pointerTo);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(other.winId()),
                            X11Connection::serverTime().value_or(XCB_CURRENT_TIME));
        xcb_flush(connection);

        if (each.staysWithOther) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !hasWaitingRequest(asked); }, 5000));
            EXPECT_EQ(inputFocus(), xcb_window_t(other.winId()));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus() == xcb_window_t(asked.winId()); }, 5000));
        }
    }
}

// The user took the keyboard to another program only once the application's windows have heard it
// go: a window manager that hands it on as a window of the application closes does so after the
// close began, and the server names that program before the application hears of it. Left with no
// window (the root), it is with no other program.
TEST_F(WindowActivationOnX11, TheKeyboardIsWithAnotherProgramOnceTheApplicationHeardItGo)
{
    X11FocusEvents focusEvents;
    QWidget& own = windows->first;
    xcb_connection_t* connection = X11Connection::connection();
    const auto focus = [&](xcb_window_t window) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(connection);
    };
    focus(xcb_window_t(own.winId()));
    ASSERT_TRUE(QTest::qWaitFor([] { return X11FocusEvents::keyboardLeftTheApplication() == false; }));

    OtherXClient other;
    ASSERT_TRUE(other.takeKeyboard());
    // No event handled since: the application has not heard it go.
    EXPECT_FALSE(WindowActivation::keyboardWithAnotherProgram());
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowActivation::keyboardWithAnotherProgram(); }));

    focus(X11Connection::rootWindow());
    EXPECT_FALSE(WindowActivation::keyboardWithAnotherProgram());
}
