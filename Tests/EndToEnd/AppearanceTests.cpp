/*
 * Runs the bundled application on a private X server and session bus and checks that the island,
 * the action popover and the editor take dark or light from the desktop and follow changes while
 * open, by averaging the lightness of their windows' pixels on screen. AppearanceRun owns the
 * display, bus, portal and app, and its start() sets the portal's first values and the app's
 * environment before launching. Each test drops a screenshot file into the watched folder to raise
 * the island and opens further windows with xdotool. It then changes the desktop's setting through
 * the portal, XSETTINGS or kdeglobals, and polls looks() until each window agrees, saving renders
 * along the way.
 */
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "FakeDesktopPortal.h"
#include "KdeSettingsNotice.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OtherXClient.h"
#include "PrivateDisplay.h"
#include "XSettingsDaemon.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// The real bundle on an X server and a session bus of this test alone, where a desktop portal
// gives the appearance; the application palette stays the light default throughout.
struct AppearanceRun
{
    // Members are built in this order and destroyed in reverse, so the app goes before the portal,
    // bus and display it uses, and environment exists before app is built from it.
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    std::unique_ptr<FakeDesktopPortal> portal;
    AppProcess app{environment};
    QString folder = environment.path(QStringLiteral("Screenshots"));
    // The same suite name that AppProcess reports as defaultsSuite(), so values set here before
    // start() are the ones the app reads.
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));

    bool start(uint colorScheme)
    {
        // An X server or bus that failed to come up shows as an empty name or address, and nothing
        // is launched then.
        if (display.name().isEmpty() || bus.address().isEmpty())
            return false;
        QDir().mkpath(folder);
        // The portal holds these values before the app starts, so the app's first appearance read
        // at launch already sees them.
        portal = std::make_unique<FakeDesktopPortal>(bus.address());
        portal->setAppearanceSetting(QStringLiteral("color-scheme"), colorScheme, false);
        portal->setAppearanceSetting(QStringLiteral("contrast"), 0, false);
        // Starts from the display's variables, then forces Qt's X backend and points the app at
        // this bus and at the watched folder.
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start();
        // True only once the portal holds its name on the bus and the app has finished its second
        // launch phase.
        return portal->isRegistered() && app.waitUntilReady();
    }

    bool key(const QString& keys) const
    {
        // Stays -1 when run() reports no exit code, so a tool that never ran counts as a failure.
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, &exitCode);
        return exitCode == 0;
    }
    bool pointAt(QPoint point) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())}, &exitCode);
        return exitCode == 0;
    }

    // How light the window with that title looks on the screen, from 0 to 255, over the part of it
    // given in fractions of its frame.
    std::optional<double> lightness(const QString& title, const QRectF& part = QRectF(0, 0, 1, 1)) const
    {
        const std::optional<QRect> frame = display.visibleFrame(title);
        if (!frame)
            return std::nullopt;
        const QImage screen = QImage::fromData(display.runRaw(
            QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
        // Fractions map onto the frame. For a frame at (100, 50) of 400×300 with islandToolbar,
        // the area is x 120, y 56, 360 wide and 30 high.
        const QRect area(frame->x() + int(part.x() * frame->width()), frame->y() + int(part.y() * frame->height()),
                         int(part.width() * frame->width()), int(part.height() * frame->height()));
        const QImage image = screen.copy(area);
        // A failed screen grab gives a null image and so a null copy, and no reading is made then.
        if (image.isNull())
            return std::nullopt;
        double sum = 0;
        // Sums the HSL lightness of every pixel in the area, then divides by the pixel count for
        // the mean.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += image.pixelColor(x, y).lightness();
        return sum / (image.width() * image.height());
    }

    // Dark: below mid-grey (the dark palette with increased contrast is the lightest of them).
    bool looks(const QString& title, bool dark, const QRectF& part = QRectF(0, 0, 1, 1)) const
    {
        const std::optional<double> value = lightness(title, part);
        // Values from 128 to 160 count as neither dark nor light, so a window caught mid-change
        // keeps waitFor polling. For example, 140 passes neither check.
        return value && (dark ? *value < 128 : *value > 160);
    }

    void save(const QString& title, const QString& name) const
    {
        // Does nothing when the window is not visible, so a missing render never fails a test on
        // its own.
        const std::optional<QRect> frame = display.visibleFrame(title);
        if (!frame)
            return;
        const QImage screen = QImage::fromData(display.runRaw(
            QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
        QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
        // Only the window's frame is kept, saved under the render folder and named after the case.
        screen.copy(*frame).save(QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral(".png"));
    }
};

QByteArray greyPng()
{
    // Builds a mid-grey 320×200 picture and encodes it as PNG in memory. Each test writes these
    // bytes as the screenshot file it drops into the watched folder.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Window titles looked up on the display: the island, the action popover and the status item's
// window.
const QString island = QStringLiteral("Island");
const QString actions = QStringLiteral("Orrilo");
const QString itemWindow = QStringLiteral("Status item");
// The island's toolbar row, above the preview.
const QRectF islandToolbar(0.05, 0.02, 0.9, 0.1);
// The editor's toolbar, at the top of its window.
const QRectF editorToolbar(0.02, 0.0, 0.96, 0.06);

} // namespace

TEST(AppearanceEndToEnd, IslandPopoverAndEditorTakeTheDesktopsLookFromOneSourceAndFollowIt)
{
    AppearanceRun run;
    // The portal prefers dark; the palette is light.
    ASSERT_TRUE(run.start(1)) << run.app.standardError().toStdString();
    // A file with a screenshot's name in the watched folder is what raises the island.
    const QString shot = run.folder + QStringLiteral("/Screenshot 2026-12-14 at 16.00.00.png");
    writeFile(shot, greyPng());
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(island).size() == 1; }));
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, true, islandToolbar); }))
        << run.lightness(island, islandToolbar).value_or(-1);
    run.save(island, QStringLiteral("island-portal-dark"));
    // The portal's scheme goes from dark to light, and the island must turn light while it stays
    // open.
    run.portal->setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, false, islandToolbar); }))
        << run.lightness(island, islandToolbar).value_or(-1);
    run.save(island, QStringLiteral("island-portal-light"));
    // Back to dark, so that the editor and the actions open under a dark desktop.
    run.portal->setAppearanceSetting(QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(run.app.waitFor([&] { return run.looks(island, true, islandToolbar); }));

    // The editor, from the island.
    ASSERT_TRUE(run.pointAt(run.display.visibleFrame(island)->center()));
    // The pointer over the island must give it the keyboard before ctrl+e is typed, or the key
    // would go elsewhere.
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(island); }));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+e")));
    // The editor window's title is the screenshot's file name after "Edit ".
    const QString editor = QStringLiteral("Edit Screenshot 2026-12-14 at 16.00.00.png");
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(editor).size() == 1; }));
    // The actions, from resting on the item.
    const std::optional<QRect> item = run.display.visibleFrame(itemWindow);
    ASSERT_TRUE(item);
    ASSERT_TRUE(run.pointAt(item->center()));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));

    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, true); })) << run.lightness(actions).value_or(-1);
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(editor, true, editorToolbar); }))
        << run.lightness(editor, editorToolbar).value_or(-1);
    run.save(actions, QStringLiteral("action-popover-portal-dark"));
    run.save(editor, QStringLiteral("editor-portal-dark"));

    // The desktop turns light: both follow while open.
    run.portal->setAppearanceSetting(QStringLiteral("color-scheme"), 2);
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, false); })) << run.lightness(actions).value_or(-1);
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(editor, false, editorToolbar); }))
        << run.lightness(editor, editorToolbar).value_or(-1);
    run.save(actions, QStringLiteral("action-popover-portal-light"));
    run.save(editor, QStringLiteral("editor-portal-light"));
    // SIGTERM must end the app with exit code 0.
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// XFCE states no preference through the portal: its dark theme reaches Orrilo through the
// desktop's XSETTINGS, as xfsettingsd (here xsettingsd) publishes them, and changes of the theme
// are followed while the island and the actions are open.
TEST(AppearanceEndToEnd, FollowsTheDarkThemeTheDesktopsXSettingsName)
{
    // The test is skipped rather than failed where xsettingsd is not installed.
    if (!XSettingsDaemon::isInstalled())
        GTEST_SKIP() << "needs xsettingsd";
    AppearanceRun run;
    ASSERT_FALSE(run.display.name().isEmpty());
    // xsettingsd runs on the test's display with a dark theme name before the app starts, so the
    // app's first read already sees it.
    XSettingsDaemon settings(run.display.environment());
    ASSERT_TRUE(settings.configure(QStringLiteral("Net/ThemeName \"Adwaita-dark\"")));
    ASSERT_TRUE(settings.start());
    OtherXClient client(run.display.name());
    // The app has not started yet, so waitFor serves only as a polling helper here, waiting until
    // the daemon owns screen 0's XSETTINGS selection.
    ASSERT_TRUE(run.app.waitFor([&] { return client.isOwned("_XSETTINGS_S0"); }))
        << settings.standardError().toStdString();
    // The portal answers, with no preference.
    ASSERT_TRUE(run.start(0)) << run.app.standardError().toStdString();
    const QString shot = run.folder + QStringLiteral("/Screenshot 2026-12-14 at 16.30.00.png");
    writeFile(shot, greyPng());
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(island).size() == 1; }));
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, true, islandToolbar); }))
        << run.lightness(island, islandToolbar).value_or(-1);
    run.save(island, QStringLiteral("island-xsettings-dark"));

    const std::optional<QRect> item = run.display.visibleFrame(itemWindow);
    ASSERT_TRUE(item);
    ASSERT_TRUE(run.pointAt(item->center()));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, true); })) << run.lightness(actions).value_or(-1);
    run.save(actions, QStringLiteral("action-popover-xsettings-dark"));

    // The user picks a light theme: both turn light while open.
    ASSERT_TRUE(settings.configure(QStringLiteral("Net/ThemeName \"Adwaita\"")));
    // The reload makes the daemon publish the new theme, and the open island and actions must turn
    // light.
    ASSERT_TRUE(settings.reload());
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, false); })) << run.lightness(actions).value_or(-1);
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, false, islandToolbar); }))
        << run.lightness(island, islandToolbar).value_or(-1);
    run.save(actions, QStringLiteral("action-popover-xsettings-light"));
    run.save(island, QStringLiteral("island-xsettings-light"));

    // GTK's own dark switch, with a light theme's name.
    ASSERT_TRUE(settings.configure(QStringLiteral("Net/ThemeName \"Adwaita\"\nGtk/ApplicationPreferDarkTheme 1")));
    // The theme name is light but the GTK switch asks for dark, so the island must go dark.
    ASSERT_TRUE(settings.reload());
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, true, islandToolbar); }))
        << run.lightness(island, islandToolbar).value_or(-1);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Dark themes whose names do not end in "-dark", and GTK's high-contrast pair, served one after
// another by the desktop's XSETTINGS while the island and the actions are open.
TEST(AppearanceEndToEnd, TakesDarkFromEveryDarkThemeTheDesktopsXSettingsName)
{
    if (!XSettingsDaemon::isInstalled())
        GTEST_SKIP() << "needs xsettingsd";
    AppearanceRun run;
    ASSERT_FALSE(run.display.name().isEmpty());
    // The island is kept from hiding, so it stays open through every row.
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    XSettingsDaemon settings(run.display.environment());
    ASSERT_TRUE(settings.configure(QStringLiteral("Net/ThemeName \"Adwaita\"")));
    ASSERT_TRUE(settings.start());
    OtherXClient client(run.display.name());
    ASSERT_TRUE(run.app.waitFor([&] { return client.isOwned("_XSETTINGS_S0"); }))
        << settings.standardError().toStdString();
    ASSERT_TRUE(run.start(0)) << run.app.standardError().toStdString();
    writeFile(run.folder + QStringLiteral("/Screenshot 2026-12-14 at 16.45.00.png"), greyPng());
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(island).size() == 1; }));
    const std::optional<QRect> item = run.display.visibleFrame(itemWindow);
    ASSERT_TRUE(item);
    ASSERT_TRUE(run.pointAt(item->center()));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
    // The light theme is the baseline before the rows run.
    ASSERT_TRUE(run.app.waitFor([&] { return run.looks(island, false, islandToolbar); }));

    // Each row holds a theme name, whether windows must look dark under it, and whether it raises
    // contrast.
    const struct
    {
        const char* theme;
        bool dark;
        bool increasedContrast;
    } rows[] = {
        {"Greybird-dark-accessibility", true, false}, {"Adwaita", false, false},
        {"Materia-dark-compact", true, false},        {"HighContrast", false, true},
        {"HighContrastInverse", true, true},
    };
    // Holds the toolbar lightness of the last plain dark row. The HighContrastInverse row is
    // compared against it, so it must come after a plain dark row, or the bound is 8 over 0.
    double plainDarkToolbar = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.theme);
        ASSERT_TRUE(settings.configure(QStringLiteral("Net/ThemeName \"%1\"").arg(QString::fromUtf8(row.theme))));
        ASSERT_TRUE(settings.reload());
        EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, row.dark, islandToolbar); }))
            << run.lightness(island, islandToolbar).value_or(-1);
        EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, row.dark); }))
            << run.lightness(actions).value_or(-1);
        if (row.dark && !row.increasedContrast)
            plainDarkToolbar = run.lightness(island, islandToolbar).value_or(0);
        // With increased contrast the dark island's surface and marks are brighter.
        if (row.dark && row.increasedContrast)
            EXPECT_TRUE(run.app.waitFor([&] {
                // For example, a plain dark toolbar measured at 60 needs the high-contrast dark
                // toolbar to read above 68.
                return run.lightness(island, islandToolbar).value_or(0) > plainDarkToolbar + 8;
            })) << run.lightness(island, islandToolbar).value_or(-1)
                << " against " << plainDarkToolbar;
        // Lower-cased theme names give render files such as island-xsettings-highcontrast.
        const QString name = QString::fromUtf8(row.theme).toLower();
        run.save(island, QStringLiteral("island-xsettings-") + name);
        run.save(actions, QStringLiteral("action-popover-xsettings-") + name);
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// On KDE, Qt reads the colour scheme from kdeglobals only at start. KDE's settings rewrite the file
// and announce it when the user picks another scheme: the island and the open actions follow.
TEST(AppearanceEndToEnd, FollowsAChangeOfKdesColorSchemeWhileOpen)
{
    AppearanceRun run;
    ASSERT_FALSE(run.display.name().isEmpty());
    // Keeps the island open through both scheme changes.
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    // kdeglobals lives in the test's config home. It is written dark before start, since Qt reads
    // it only then.
    const QString globals = run.environment.configHome() + QStringLiteral("/kdeglobals");
    writeFile(globals, KdeSettingsNotice::breezeGlobals(true));
    // These variables make the app run as it would in a KDE session.
    run.app.environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    run.app.environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    run.app.environment.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    // KDE's own portal states no preference here.
    ASSERT_TRUE(run.start(0)) << run.app.standardError().toStdString();
    writeFile(run.folder + QStringLiteral("/Screenshot 2026-12-14 at 17.15.00.png"), greyPng());
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(island).size() == 1; }));
    const std::optional<QRect> item = run.display.visibleFrame(itemWindow);
    ASSERT_TRUE(item);
    ASSERT_TRUE(run.pointAt(item->center()));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, true, islandToolbar); }))
        << run.lightness(island, islandToolbar).value_or(-1);
    EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, true); })) << run.lightness(actions).value_or(-1);
    run.save(island, QStringLiteral("island-kde-breeze-dark"));

    // A connection of its own on the test bus, under its own name, sends KDE's change notice.
    const QDBusConnection bus = QDBusConnection::connectToBus(run.bus.address(), QStringLiteral("kde-settings"));
    // Goes to light, then back to dark. Each time the file is rewritten before the notice is sent,
    // so it already holds the new scheme when the app is told.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "to Breeze Dark" : "to Breeze");
        writeFile(globals, KdeSettingsNotice::breezeGlobals(dark));
        ASSERT_TRUE(KdeSettingsNotice::announceColorSchemeChange(bus));
        EXPECT_TRUE(run.app.waitFor([&] { return run.looks(island, dark, islandToolbar); }))
            << run.lightness(island, islandToolbar).value_or(-1);
        EXPECT_TRUE(run.app.waitFor([&] { return run.looks(actions, dark); })) << run.lightness(actions).value_or(-1);
        // Only the light state is saved here, since the island's dark render was saved before the
        // loop.
        if (!dark) {
            run.save(island, QStringLiteral("island-kde-breeze"));
            run.save(actions, QStringLiteral("action-popover-kde-breeze"));
        }
    }
    // The named connection is dropped before the app is stopped.
    QDBusConnection::disconnectFromBus(bus.name());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
