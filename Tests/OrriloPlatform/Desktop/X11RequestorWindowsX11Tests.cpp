#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11RequestorWindows.h"
#include "OtherXClient.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// What this application hears on the window, as the server keeps it for this client alone.
std::optional<uint32_t> heard(xcb_window_t window)
{
    xcb_connection_t* c = X11Connection::connection();
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!reply)
        return std::nullopt;
    const uint32_t mask = reply->your_event_mask;
    std::free(reply);
    return mask;
}

} // namespace

// Pastes into the root window (where the application follows the work area), into a window of its
// own and into another program's window: the interest in its destruction is added to what the
// application heard there, and exactly that comes back after the last paste, however many
// overlapped.
TEST(X11RequestorWindows, AddToWhatTheApplicationHearsAndPutBackExactlyThat)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    QWindow own;
    own.create();
    OtherXClient other;
    const struct
    {
        const char* name;
        xcb_window_t window;
        bool hearsDestruction;
    } cases[] = {
        {"root window", X11Connection::rootWindow(), false},
        {"a window of the application's own", xcb_window_t(own.winId()), true},
        {"another program's window", other.window(), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<uint32_t> before = heard(testCase.window);
        ASSERT_TRUE(before.has_value());
        X11RequestorWindows windows;
        ASSERT_TRUE(windows.hold(testCase.window));
        ASSERT_TRUE(windows.hold(testCase.window));
        const uint32_t during = heard(testCase.window).value_or(0);
        EXPECT_EQ(during & *before, *before);
        // Pieces move on from the writer's own connection: property changes are no business here.
        EXPECT_EQ(during & XCB_EVENT_MASK_PROPERTY_CHANGE, *before & XCB_EVENT_MASK_PROPERTY_CHANGE);
        EXPECT_EQ(bool(during & XCB_EVENT_MASK_STRUCTURE_NOTIFY),
                  testCase.hearsDestruction || (*before & XCB_EVENT_MASK_STRUCTURE_NOTIFY));
        windows.release(testCase.window);
        EXPECT_EQ(heard(testCase.window), during);
        windows.release(testCase.window);
        EXPECT_FALSE(windows.isHeld(testCase.window));
        EXPECT_EQ(heard(testCase.window), before);
    }
}

TEST(X11RequestorWindows, AWindowThatIsGoneIsNotHeld)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    OtherXClient other;
    const xcb_window_t window = other.window();
    other.destroyWindow();
    X11RequestorWindows windows;
    EXPECT_FALSE(windows.hold(window));
    EXPECT_FALSE(windows.isHeld(window));
}
