/*
 * Checks that editor windows take their look from the desktop's appearance, read from a fake
 * portal on a private D-Bus, and follow each change live. PortalAppearance starts the bus and the
 * portal and sets the colour scheme and contrast before it builds the Appearance. It tears them
 * down in reverse order: first the Appearance, then the connection. The test hands that Appearance
 * to the manager before opening any window. It then changes the portal's settings one at a time
 * and waits on the window's palette after each change.
 */
#include "DBusDaemon.h"
#include "EditorTestContext.h"
#include "FakeDesktopPortal.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// A window reads as dark when its Window colour's lightness is below 128, the middle of Qt's 0 to
// 255 lightness range.
bool looksDark(const QWidget* widget) { return widget->palette().color(QPalette::Window).lightness() < 128; }

// The desktop's appearance from a portal on a bus of the test's own.
struct PortalAppearance
{
    DBusDaemon bus;
    FakeDesktopPortal portal{bus.address()};
    // A fresh UUID in the name means each fixture opens a connection of its own and does not get
    // one Qt already holds under that name.
    QDBusConnection connection =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("editor-look-") + QUuid::createUuid().toString());
    std::unique_ptr<Appearance> appearance;

    PortalAppearance(uint colorScheme, uint contrast)
    {
        portal.setAppearanceSetting(QStringLiteral("color-scheme"), colorScheme, false);
        portal.setAppearanceSetting(QStringLiteral("contrast"), contrast, false);
        appearance = std::make_unique<Appearance>(connection);
    }
    ~PortalAppearance()
    {
        // The Appearance is destroyed explicitly, before the connection it was built on is closed;
        // member destruction alone would run after this body.
        appearance.reset();
        QDBusConnection::disconnectFromBus(connection.name());
    }
};

} // namespace

TEST(EditorAppearance, WindowsTakeTheDesktopAppearanceAndFollowItsChangesLive)
{
    // The application's palette stays light throughout: the look comes from the appearance.
    ASSERT_GE(QApplication::palette().color(QPalette::Window).lightness(), 128);
    // Scheme 1 asks for dark and 2 for light, as the assertions below confirm. The reading arrives
    // over the bus, so the test waits until the Appearance reports dark.
    PortalAppearance desktop(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.appearance->isDark(); }));
    EditorTestContext context;
    ScreenshotEditorManager manager(context.services());
    // The manager follows the appearance before any window opens, so the first window starts dark.
    manager.followAppearance(*desktop.appearance);
    const QString screenshot =
        writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(640, 400));
    manager.open(screenshot, {});
    ScreenshotEditorWindow* window = manager.controller(screenshot)->window();
    auto* zoom = window->findChild<QLabel*>(QStringLiteral("zoomPercentage"));
    ASSERT_TRUE(zoom);
    QTest::qWait(20);

    EXPECT_TRUE(looksDark(window));
    // In the dark look the zoom label's text is light.
    EXPECT_GT(zoom->palette().color(QPalette::WindowText).lightness(), 128);
    saveRender(window->grab().toImage(), QStringLiteral("editor-window-appearance-dark"));

    desktop.portal.setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !looksDark(window); }));
    EXPECT_LT(zoom->palette().color(QPalette::WindowText).lightness(), 128);
    saveRender(window->grab().toImage(), QStringLiteral("editor-window-appearance-light"));

    // The scheme stays light, so the test waits for the Mid colour to change to know the higher
    // contrast has arrived. The high-contrast light look then writes in pure black.
    desktop.portal.setAppearanceSetting(QStringLiteral("contrast"), 1);
    const QColor mid = window->palette().color(QPalette::Mid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->palette().color(QPalette::Mid) != mid; }));
    EXPECT_EQ(window->palette().color(QPalette::WindowText), QColor(Qt::black));
    saveRender(window->grab().toImage(), QStringLiteral("editor-window-appearance-light-contrast"));

    // Back to dark with the contrast still raised: text becomes pure white.
    desktop.portal.setAppearanceSetting(QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looksDark(window); }));
    EXPECT_EQ(window->palette().color(QPalette::WindowText), QColor(Qt::white));
    saveRender(window->grab().toImage(), QStringLiteral("editor-window-appearance-dark-contrast"));

    // A window opened now starts in the current look.
    const QString second =
        writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Second.png"), QSize(320, 200));
    manager.open(second, {});
    // No wait: a window opened after the changes takes the current look when it is created.
    EXPECT_TRUE(looksDark(manager.controller(second)->window()));
}
