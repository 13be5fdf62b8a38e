#include "IslandFixture.h"
#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A window of the application that keeps the keyboard while it holds it (as the onboarding does),
// counting the Return keys it gets.
class KeyboardKeeper : public QWidget
{
public:
    KeyboardKeeper()
    {
        setWindowTitle(QStringLiteral("Keeps the keyboard"));
        setGeometry(100, 100, 320, 200);
        setFocusPolicy(Qt::StrongFocus);
    }
    int returns = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return)
            ++returns;
    }
};

// The window that holds the keyboard, as the X server has it once every request sent before is done.
xcb_window_t keyboardFocus()
{
    xcb_connection_t* connection = X11Connection::connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

bool holdsKeyboard(const QWidget& window) { return keyboardFocus() == xcb_window_t(window.winId()); }

// Real pointer moves and keys on the test display.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool movePointer(QPoint point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

} // namespace

// A screenshot that arrives while the onboarding holds the keyboard shows the island without
// taking the keyboard: Return still reaches the onboarding, not the island's rename. The pointer
// resting on the island hands it the keyboard; with no such window a show takes it as before.
TEST(IslandOnX11, AShowLeavesTheKeyboardWithAWindowThatKeepsItAndTheHoverTakesIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    IslandFixture fixture;
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    KeyboardKeeper keeper;
    bool keeps = true;
    IslandOverlayController& controller = fixture.makeController([&] { return keeps && keeper.isActiveWindow(); });
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-15 at 10.00.00.png"));
    keeper.show();
    keeper.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keeper));
    // The pointer rests on the keeping window, away from the island's corner.
    ASSERT_TRUE(movePointer(keeper.geometry().center()));
    ASSERT_TRUE(holdsKeyboard(keeper));

    controller.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.panel()));
    // The panel is mapped and drawn: any keyboard request of its show has gone out before.
    EXPECT_TRUE(holdsKeyboard(keeper));
    EXPECT_FALSE(fixture.panel().isKeyWindow());
    const int renameRequests = fixture.controller->presentationState().renameRequestToken();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.returns == 1; }, 5000));
    EXPECT_EQ(fixture.controller->presentationState().renameRequestToken(), renameRequests);

    // The pointer on the island gives it the keyboard.
    ASSERT_TRUE(movePointer(fixture.panel().geometry().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsKeyboard(fixture.panel()); }, 5000));
    EXPECT_TRUE(controller.isHovered());

    // Once the window no longer keeps the keyboard, a show takes it.
    controller.hide(false, IslandOverlayController::hideDuration, true);
    ASSERT_TRUE(movePointer(keeper.geometry().center()));
    keeper.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsKeyboard(keeper) && keeper.isActiveWindow(); }, 5000));
    keeps = false;
    controller.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsKeyboard(fixture.panel()); }, 5000));
    controller.hide(false, IslandOverlayController::hideDuration, true);
}
