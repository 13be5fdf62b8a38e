#include "IslandFixture.h"
#include "IslandPoints.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "UI/Island/IslandWarmUp.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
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

// Whether the X server has the window mapped. The reply comes after every request sent before it
// is done, so a map asked for earlier shows here.
bool isMapped(const QWidget& window)
{
    xcb_connection_t* connection = X11Connection::connection();
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window.winId())), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

QColor screenPixel(QPoint point)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool isNear(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40
           && std::abs(a.blue() - b.blue()) <= 40;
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

// What the island's first show needs is made ahead of it on the X server itself: no window of the
// application is mapped for it, and the window holding the keyboard keeps it. The first show then
// maps the island in its corner with the new screenshot on it.
TEST(IslandOnX11, APreparedFirstShowMapsNothingKeepsTheKeyboardAndThenShowsThePicture)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    IslandFixture fixture;
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    KeyboardKeeper keeper;
    keeper.show();
    keeper.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keeper));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsKeyboard(keeper); }));

    fixture.library.makeStore();
    IslandWarmUp::warm(fixture.store(), fixture.library.settings, false);
    IslandOverlayController& controller = fixture.makeController();
    controller.prepareFirstShow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(isMapped(fixture.panel()));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &keeper && widget->testAttribute(Qt::WA_WState_Created)) {
            EXPECT_FALSE(isMapped(*widget)) << widget->metaObject()->className();
        }
    }
    EXPECT_TRUE(holdsKeyboard(keeper));
    EXPECT_TRUE(keeper.isActiveWindow());

    const QColor color(200, 60, 40);
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-16 at 09.00.00.png"), color);
    controller.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isMapped(fixture.panel()); }, 10000));
    EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(232));
    const QPoint preview = IslandPoints::at(fixture.panel().geometry()).preview;
    EXPECT_TRUE(QTest::qWaitFor([&] { return isNear(screenPixel(preview), color); }, 10000))
        << screenPixel(preview).name().toStdString();
}
