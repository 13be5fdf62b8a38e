/*
 * Checks how Appearance decides on dark mode and increased contrast. When the desktop portal on a
 * private D-Bus session gives a preference, its settings decide; otherwise the application palette
 * does. Each test starts its own bus daemon and, where needed, a fake portal on it, then sets the
 * portal's values. It then watches isDark, increaseContrast and the two change signals, counting
 * the signals to show that only real changes are reported. The last test covers an Appearance that
 * ignores the portal until followDesktopPortal is called.
 */
#include "DBusDaemon.h"
#include "FakeDesktopPortal.h"
#include "OrriloPlatform/Desktop/Appearance.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct PortalBus
{
    DBusDaemon daemon;
    QDBusConnection connection =
        QDBusConnection::connectToBus(daemon.address(), QStringLiteral("appearance-tests-") + QString::number(++count));
    static inline int count = 0;

    // Closes this connection by name before the daemon member is destroyed.
    ~PortalBus() { QDBusConnection::disconnectFromBus(connection.name()); }
};

// A dark palette for the whole application while it lives.
struct DarkPalette
{
    QPalette previous = QGuiApplication::palette();
    DarkPalette()
    {
        // Only the window colours change, starting from the current palette.
        QPalette dark = previous;
        dark.setColor(QPalette::Window, QColor(30, 30, 34));
        dark.setColor(QPalette::WindowText, Qt::white);
        QGuiApplication::setPalette(dark);
    }
    ~DarkPalette() { QGuiApplication::setPalette(previous); }
};

} // namespace

TEST(Appearance, FollowsTheDesktopPortal)
{
    PortalBus bus;
    ASSERT_TRUE(bus.connection.isConnected());
    FakeDesktopPortal portal(bus.daemon.address());
    ASSERT_TRUE(portal.isRegistered());
    // These values are set before the Appearance exists, so it has to ask for them. In these tests
    // a colour-scheme of 1 reads as dark and 2 as light.
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 1, false);
    portal.setAppearanceSetting(QStringLiteral("contrast"), 1, false);

    Appearance appearance(bus.connection);
    QSignalSpy appearanceChanges(&appearance, &Appearance::effectiveAppearanceChanged);
    QSignalSpy contrastChanges(&appearance, &Appearance::accessibilityDisplayOptionsChanged);
    // Asked without waiting: the answers arrive as changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark() && appearance.increaseContrast(); }));
    // Reaching the portal's starting values counts as exactly one change of each kind.
    EXPECT_EQ(appearanceChanges.count(), 1);
    EXPECT_EQ(contrastChanges.count(), 1);

    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }));
    EXPECT_EQ(appearanceChanges.count(), 2);

    // The same value again changes nothing; the contrast change after it shows it was delivered.
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    portal.setAppearanceSetting(QStringLiteral("contrast"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.increaseContrast(); }));
    EXPECT_EQ(appearanceChanges.count(), 2);
    EXPECT_EQ(contrastChanges.count(), 2);

    // Settings of other groups are not the appearance.
    QDBusMessage other =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // This uses the same key as the appearance setting but under another namespace, so only the
    // namespace tells them apart.
    other << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("color-scheme")
          << QVariant::fromValue(QDBusVariant(1u));
    portal.connection.send(other);
    // Sent after the other-group signal, so seeing contrast turn on means that signal has been
    // handled.
    portal.setAppearanceSetting(QStringLiteral("contrast"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.increaseContrast(); }));
    EXPECT_FALSE(appearance.isDark());
}

TEST(Appearance, WithoutAPreferenceThePaletteDecides)
{
    PortalBus bus;
    FakeDesktopPortal portal(bus.daemon.address());
    ASSERT_TRUE(portal.isRegistered());
    // A colour-scheme of 0 leaves the decision to the palette.
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 0, false);
    Appearance appearance(bus.connection);
    QSignalSpy appearanceChanges(&appearance, &Appearance::effectiveAppearanceChanged);
    // With the default palette this reads as light.
    EXPECT_FALSE(appearance.isDark());
    {
        DarkPalette dark;
        ASSERT_TRUE(QTest::qWaitFor([&] { return appearanceChanges.count() == 1; }));
        EXPECT_TRUE(appearance.isDark());
        // A preference of the desktop holds over the palette.
        portal.setAppearanceSetting(QStringLiteral("color-scheme"), 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return appearanceChanges.count() == 2; }));
        EXPECT_FALSE(appearance.isDark());
    }
    // Contrast was never set on the portal in this test.
    EXPECT_FALSE(appearance.increaseContrast());
}

TEST(Appearance, WithoutAPortalThePaletteDecidesAndContrastIsOff)
{
    PortalBus bus;
    ASSERT_TRUE(bus.connection.isConnected());
    Appearance appearance(bus.connection);
    QSignalSpy appearanceChanges(&appearance, &Appearance::effectiveAppearanceChanged);
    EXPECT_FALSE(appearance.isDark());
    {
        DarkPalette dark;
        // The palette change alone is enough to emit a change.
        ASSERT_TRUE(QTest::qWaitFor([&] { return appearanceChanges.count() == 1; }));
        EXPECT_TRUE(appearance.isDark());
    }
    // Leaving the scope restores the previous palette, which counts as a second change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearanceChanges.count() == 2; }));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_FALSE(appearance.increaseContrast());

    // No bus at all.
    Appearance alone{QDBusConnection(QStringLiteral("not-connected"))};
    EXPECT_FALSE(alone.isDark());
    EXPECT_FALSE(alone.increaseContrast());
}

// An appearance told to follow the portal when asked reads the other sources until then (as a
// launch does until its first window shows), and follows the portal from the moment it is asked.
TEST(Appearance, FollowsThePortalOnlyOnceAskedWhenMadeToWait)
{
    PortalBus bus;
    ASSERT_TRUE(bus.connection.isConnected());
    FakeDesktopPortal portal(bus.daemon.address());
    ASSERT_TRUE(portal.isRegistered());
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 1, false);

    Appearance appearance(bus.connection, nullptr, nullptr, nullptr, Appearance::PortalFollowing::whenAsked);
    QSignalSpy appearanceChanges(&appearance, &Appearance::effectiveAppearanceChanged);
    // The waits give any portal answer time to arrive, and none changes the result while the
    // appearance is not yet following.
    QTest::qWait(300);
    EXPECT_FALSE(appearance.isDark());
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 1);
    QTest::qWait(300);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(appearanceChanges.count(), 0);

    appearance.followDesktopPortal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }));
    // A second call adds no change of its own. The count of two below is the first follow plus the
    // switch to light.
    appearance.followDesktopPortal();
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }));
    EXPECT_EQ(appearanceChanges.count(), 2);
}
