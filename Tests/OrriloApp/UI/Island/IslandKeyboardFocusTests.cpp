#include "IslandFixture.h"
#include "IslandPoints.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OtherXClient.h"
#include "UI/Island/IslandWarmUp.h"

#include <QAbstractNativeEventFilter>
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

// Waits until the application has handled every X event caused before it is called, and what it
// asked for in turn has been carried out: a request for the keyboard waits for a notice of the
// server's first, and then goes to the server.
void settle(const QWidget& window)
{
    // A property change of the window's own, whose notice comes after every event caused before.
    class Notice : public QAbstractNativeEventFilter
    {
    public:
        Notice(xcb_window_t window, xcb_atom_t atom) : m_window(window), m_atom(atom) {}
        bool seen = false;
        bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
        {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                seen = seen || (notify->window == m_window && notify->atom == m_atom);
            }
            return false;
        }

    private:
        xcb_window_t m_window;
        xcb_atom_t m_atom;
    };
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t id = xcb_window_t(window.winId());
    const xcb_atom_t atom = X11Connection::atom(QByteArrayLiteral("ORRILO_TEST_SETTLED"));
    for (int step = 0; step < 3; ++step) {
        Notice notice(id, atom);
        QCoreApplication::instance()->installNativeEventFilter(&notice);
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atom, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(connection);
        const bool seen = QTest::qWaitFor([&] { return notice.seen; }, 5000);
        QCoreApplication::instance()->removeNativeEventFilter(&notice);
        ASSERT_TRUE(seen);
        // What Qt made of the events before the notice reaches the widgets.
        QCoreApplication::processEvents();
    }
}

} // namespace

// The pointer that comes to rest on the island while another window of the application holds the
// keyboard: where a window in front of the island closes over the still pointer, and where a
// window manager's pointer grab makes the pointer leave and come back, the island is hovered but
// the keyboard stays where the user put it. Moved onto the island, the pointer hands it the keyboard.
TEST(IslandOnX11, OnlyAPointerMovedOntoTheIslandTakesTheKeyboard)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    IslandFixture fixture;
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    KeyboardKeeper keeper;
    IslandOverlayController& controller = fixture.makeController([&] { return keeper.isActiveWindow(); });
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-15 at 10.00.00.png"));
    keeper.show();
    keeper.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keeper));
    ASSERT_TRUE(movePointer(keeper.geometry().center()));
    controller.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.panel()));
    const QRect island = fixture.panel().geometry();

    // A window of the application in front of the island (a popover), the pointer on it over the
    // island's middle; it closes.
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    cover.setAttribute(Qt::WA_ShowWithoutActivating);
    cover.setGeometry(island.adjusted(-20, -20, 20, 20));
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    ASSERT_TRUE(movePointer(island.center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cover.underMouse(); }, 5000));
    EXPECT_FALSE(controller.isHovered());
    cover.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isHovered(); }, 5000));
    settle(keeper);
    EXPECT_TRUE(holdsKeyboard(keeper));

    // A window manager takes the pointer for a moment: the island stays hovered, the keyboard where it is.
    OtherXClient manager;
    ASSERT_TRUE(manager.grabAndReleasePointer());
    settle(keeper);
    EXPECT_TRUE(controller.isHovered());
    EXPECT_TRUE(holdsKeyboard(keeper));

    // The pointer moved away and back onto the island gives it the keyboard.
    ASSERT_TRUE(movePointer(keeper.geometry().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isHovered(); }, 5000));
    ASSERT_TRUE(movePointer(island.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsKeyboard(fixture.panel()); }, 5000));
    controller.hide(false, IslandOverlayController::hideDuration, true);
}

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
