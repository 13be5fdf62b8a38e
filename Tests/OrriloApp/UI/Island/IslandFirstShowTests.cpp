#include "IslandFixture.h"
#include "IslandPoints.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "UI/Island/IslandWarmUp.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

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

xcb_window_t keyboardFocus()
{
    xcb_connection_t* connection = X11Connection::connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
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

} // namespace

// What the island's first show needs is made ahead of it on the X server itself: no window of the
// application is mapped for it, and the window holding the keyboard keeps it. The first show then
// maps the island in its corner with the new screenshot on it.
TEST(IslandOnX11, APreparedFirstShowMapsNothingKeepsTheKeyboardAndThenShowsThePicture)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    IslandFixture fixture;
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    QWidget keeper;
    keeper.setWindowTitle(QStringLiteral("Keeps the keyboard"));
    keeper.setGeometry(100, 100, 320, 200);
    keeper.show();
    keeper.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keeper));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardFocus() == xcb_window_t(keeper.winId()); }));

    fixture.library.makeStore();
    IslandWarmUp::warm(fixture.store(), fixture.library.settings, false);
    IslandOverlayController& controller = fixture.makeController();
    controller.prepareFirstShow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(isMapped(fixture.panel()));
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != &keeper && widget->testAttribute(Qt::WA_WState_Created))
            EXPECT_FALSE(isMapped(*widget)) << widget->metaObject()->className();
    EXPECT_EQ(keyboardFocus(), xcb_window_t(keeper.winId()));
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
