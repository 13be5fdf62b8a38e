/*
 * Runs the real xsettingsd on the test session's X display. It checks that XSettings follows the
 * manager as it starts, reloads, quits and starts again. It also checks that Appearance derives
 * dark and increased contrast from the theme settings unless a fake desktop portal on a private
 * bus states a preference. Every wait polls for up to managerTimeout, since the manager's changes
 * reach the application asynchronously. Both tests need no other XSETTINGS manager to be running,
 * or they would read its settings instead.
 */
#include "DBusDaemon.h"
#include "FakeDesktopPortal.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/XSettings.h"
#include "XSettingsDaemon.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Milliseconds each poll may wait for the manager to start, change or go away.
constexpr int managerTimeout = 8000;

} // namespace

// The settings follow the real xsettingsd as it starts, reloads its configuration, quits and
// starts again.
TEST(XSettings, FollowsARealManagerThroughReloadsAndRestarts)
{
    if (!onX11() || !XSettingsDaemon::isInstalled())
        GTEST_SKIP() << "needs the test session's X display and xsettingsd";
    XSettings settings;
    ASSERT_FALSE(settings.hasManager()) << "another XSETTINGS manager is running";
    // Counts emissions of changed, so the reload can be shown to emit exactly one.
    QSignalSpy changes(&settings, &XSettings::changed);

    XSettingsDaemon daemon;
    ASSERT_TRUE(daemon.configure(QStringLiteral("Net/ThemeName \"Adwaita-dark\"\nXft/DPI 98304")));
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.string("Net/ThemeName") == QStringLiteral("Adwaita-dark"); },
                                managerTimeout))
        << daemon.standardError().toStdString();
    EXPECT_TRUE(settings.hasManager());
    EXPECT_EQ(settings.integer("Xft/DPI"), 98304);
    // A value of another type is not that type's.
    EXPECT_FALSE(settings.integer("Net/ThemeName"));
    EXPECT_FALSE(settings.string("Xft/DPI"));
    // Only a lower bound is checked after starting; the reload below is then held to exactly one
    // more.
    const qsizetype afterStart = changes.size();
    EXPECT_GE(afterStart, 1);

    ASSERT_TRUE(daemon.configure(QStringLiteral("Net/ThemeName \"Arc\"\nXft/DPI 98304")));
    ASSERT_TRUE(daemon.reload());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settings.string("Net/ThemeName") == QStringLiteral("Arc"); }, managerTimeout));
    EXPECT_EQ(changes.size(), afterStart + 1);

    daemon.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings.hasManager(); }, managerTimeout));
    // Once the manager is gone, its values no longer read.
    EXPECT_FALSE(settings.value("Net/ThemeName"));

    XSettingsDaemon again;
    ASSERT_TRUE(again.configure(QStringLiteral("Gtk/ApplicationPreferDarkTheme 1")));
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settings.integer("Gtk/ApplicationPreferDarkTheme") == 1; }, managerTimeout));
    // The restarted manager's settings replace the old ones rather than adding to them: the old
    // theme is not kept.
    EXPECT_FALSE(settings.value("Net/ThemeName"));
}

// Where the portal states no preference, a dark GTK theme or GTK's dark switch in the desktop's
// XSETTINGS makes the appearance dark, and a high-contrast theme asks for increased contrast,
// followed as the user changes them; a preference of the portal holds over them.
TEST(Appearance, TakesDarkFromTheDesktopsXSettingsWhereThePortalStatesNoPreference)
{
    if (!onX11() || !XSettingsDaemon::isInstalled())
        GTEST_SKIP() << "needs the test session's X display and xsettingsd";
    // A private bus keeps the fake portal and this connection apart from the session's own.
    DBusDaemon bus;
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("xsettings-portal"));
    FakeDesktopPortal portal(bus.address());
    ASSERT_TRUE(portal.isRegistered());
    // In the portal's appearance settings, 0 means no preference for both color-scheme and
    // contrast.
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 0, false);
    portal.setAppearanceSetting(QStringLiteral("contrast"), 0, false);

    XSettings settings;
    ASSERT_FALSE(settings.hasManager()) << "another XSETTINGS manager is running";
    Appearance appearance(connection, &settings);
    QSignalSpy changes(&appearance, &Appearance::effectiveAppearanceChanged);
    QSignalSpy contrastChanges(&appearance, &Appearance::accessibilityDisplayOptionsChanged);
    // Before any manager runs, nothing makes the appearance dark.
    ASSERT_FALSE(appearance.isDark());

    struct Case
    {
        const char* settings;
        bool dark;
        bool contrast;
    };
    // The rows expect "dark" to count only as a whole hyphen-separated word in any case, so
    // "Darkroom" and "Arc-Darker" stay light. The prefer-dark switch at 1 darkens a light theme
    // while 0 forces nothing, and a HighContrast theme name asks for contrast.
    const Case cases[] = {
        {"Net/ThemeName \"Adwaita-dark\"", true, false},
        {"Net/ThemeName \"Adwaita\"", false, false},
        {"Net/ThemeName \"Arc-Dark\"", true, false},
        {"Net/ThemeName \"Darkroom\"", false, false},
        {"Net/ThemeName \"Yaru-blue-DARK\"", true, false},
        {"Net/ThemeName \"Greybird-dark-accessibility\"", true, false},
        {"Net/ThemeName \"Arc-Darker\"", false, false},
        {"Net/ThemeName \"Materia-dark-compact\"", true, false},
        {"Net/ThemeName \"HighContrast\"", false, true},
        {"Net/ThemeName \"HighContrastInverse\"", true, true},
        {"Net/ThemeName \"dark\"", true, false},
        {"Net/ThemeName \"Adwaita\"\nGtk/ApplicationPreferDarkTheme 1", true, false},
        {"Net/ThemeName \"Adwaita\"\nGtk/ApplicationPreferDarkTheme 0", false, false},
        {"Net/ThemeName \"HighContrast\"\nGtk/ApplicationPreferDarkTheme 1", true, true},
        {"Gtk/ApplicationPreferDarkTheme 1", true, false},
        // A theme name of the wrong type says nothing.
        {"Net/ThemeName 1", false, false},
    };
    XSettingsDaemon daemon;
    bool started = false;
    bool dark = false;
    bool contrast = false;
    int expectedChanges = 0;
    int expectedContrastChanges = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.settings);
        // A marker that changes with every row shows when the daemon's new settings have arrived.
        const int marker = 100 + int(&row - cases);
        ASSERT_TRUE(daemon.configure(QString::fromUtf8(row.settings) + QStringLiteral("\nTest/Marker %1").arg(marker)));
        // The first row starts the daemon; later rows reload it with the new configuration.
        ASSERT_TRUE(started ? daemon.reload() : daemon.start());
        started = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return settings.integer("Test/Marker") == marker; }, managerTimeout))
            << daemon.standardError().toStdString();
        EXPECT_EQ(appearance.isDark(), row.dark);
        EXPECT_EQ(appearance.increaseContrast(), row.contrast);
        // A signal is expected only when the value flips: rows 0, 1 and 2 go dark, light, dark and
        // so count three changes.
        expectedChanges += row.dark != dark ? 1 : 0;
        expectedContrastChanges += row.contrast != contrast ? 1 : 0;
        dark = row.dark;
        contrast = row.contrast;
        EXPECT_EQ(changes.size(), expectedChanges);
        EXPECT_EQ(contrastChanges.size(), expectedContrastChanges);
    }

    // The portal's contrast asks for it with any theme.
    portal.setAppearanceSetting(QStringLiteral("contrast"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.increaseContrast(); }, managerTimeout));
    portal.setAppearanceSetting(QStringLiteral("contrast"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.increaseContrast(); }, managerTimeout));

    // The portal's light holds over a dark theme; its "no preference" gives the word back.
    ASSERT_TRUE(daemon.configure(QStringLiteral("Net/ThemeName \"Adwaita-dark\"")));
    ASSERT_TRUE(daemon.reload());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, managerTimeout));
    // 2 is the portal's prefer-light.
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }, managerTimeout));
    portal.setAppearanceSetting(QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, managerTimeout));

    // The manager quits: the palette decides again.
    daemon.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }, managerTimeout));
    // Closes the named connection to the private bus before the bus goes away at the end of the
    // test.
    QDBusConnection::disconnectFromBus(connection.name());
}
