#include "AppProcess.h"
#include "DBusDaemon.h"
#include "DesktopProgram.h"
#include "FakeStatusNotifierWatcher.h"
#include "GlyphContrast.h"
#include "OrriloPlatform/Windows/TrayIconImage.h"
#include "OtherXClient.h"
#include "PrivateDisplay.h"
#include "StatusNotifierPixmaps.h"
#include "UI/Common/BrandCaptureIconFactory.h"
#include "WindowManager.h"
#include "XSettingsDaemon.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace {

const QString iconTitle = QStringLiteral("Status item icon");
const QString itemWindowTitle = QStringLiteral("Status item");
const QString actions = QStringLiteral("Orrilo");

// An XEmbed tray (trayer) at the bottom right of a private display, ended with the object.
class XEmbedTray
{
public:
    // trayer's own panel is light (#DCDAD5); `dark` tints it #202020.
    XEmbedTray(const PrivateDisplay& display, bool dark)
    {
        m_process.setProcessEnvironment(display.environment());
        QStringList arguments{QStringLiteral("--edge"),  QStringLiteral("bottom"),      QStringLiteral("--align"),
                              QStringLiteral("right"),   QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                              QStringLiteral("--width"), QStringLiteral("120"),         QStringLiteral("--heighttype"),
                              QStringLiteral("pixel"),   QStringLiteral("--height"),    QStringLiteral("28")};
        if (dark)
            arguments << QStringLiteral("--transparent") << QStringLiteral("true") << QStringLiteral("--alpha")
                      << QStringLiteral("0") << QStringLiteral("--tint") << QStringLiteral("0x202020");
        m_process.start(QStringLiteral("trayer"), arguments);
    }
    ~XEmbedTray()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool isRunning() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};

// The application on a display and a session bus of this test alone, with no tray at first.
struct TrayRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AppProcess app{environment};

    bool start()
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return false;
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app.start();
        return app.waitUntilLaunched();
    }

    bool pointer(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }

    bool itemWindowShown() const { return display.visibleWindows(itemWindowTitle).size() == 1; }

    // The icon's window, once an XEmbed tray has taken it in (it is then no child of the root window).
    bool iconDocked() const
    {
        const QStringList icons = display.visibleWindows(iconTitle);
        if (icons.size() != 1)
            return false;
        const QString tree = display.run(QStringLiteral("xwininfo"),
                                         {QStringLiteral("-children"), QStringLiteral("-id"), icons.first()});
        const QRegularExpressionMatch root =
            QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(tree);
        const QRegularExpressionMatch parent =
            QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree);
        return root.hasMatch() && parent.hasMatch() && root.captured(1) != parent.captured(1);
    }

    bool noIconWindow() const { return display.visibleWindows(iconTitle).isEmpty(); }

    QImage screen() const
    {
        return QImage::fromData(display.runRaw(
            QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
    }

    // The docked icon as it shows on the screen.
    QImage iconOnScreen() const
    {
        const QStringList icons = display.visibleWindows(iconTitle);
        const std::optional<QRect> frame = icons.size() == 1 ? display.frame(icons.first()) : std::nullopt;
        return frame ? screen().copy(*frame) : QImage();
    }

    // Saves the tray's corner of the screen, magnified, for people to look at.
    void saveTrayCorner(const QString& name) const
    {
        QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
        screen()
            .copy(QRect(1280 - 64, 800 - 34, 64, 34))
            .scaled(512, 272, Qt::KeepAspectRatio, Qt::FastTransformation)
            .save(QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral(".png"));
    }

    // Shown in exactly one place: the item's own window, a docked icon or a registered item.
    bool showsOnlyItemWindow(const FakeStatusNotifierWatcher* watcher) const
    {
        return itemWindowShown() && noIconWindow() && (!watcher || watcher->items.isEmpty());
    }
    bool showsOnlyDockedIcon(const FakeStatusNotifierWatcher* watcher) const
    {
        return iconDocked() && !itemWindowShown() && (!watcher || watcher->items.isEmpty());
    }
    bool showsOnlyNotifierItem(const FakeStatusNotifierWatcher& watcher) const
    {
        return watcher.items.size() == 1 && !itemWindowShown() && noIconWindow();
    }
};

// The sizes of the icon pixmaps an item offers.
QList<QSize> pixmapSizes(const QVariant& value)
{
    QList<QSize> sizes;
    for (const QImage& image : statusNotifierPixmaps(value))
        sizes.append(image.size());
    return sizes;
}

constexpr int trayChangeTimeout = 8000;

// How many pixels of the image match.
int countPixels(const QImage& image, const std::function<bool(const QColor&)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Publishes the foreground colour a tray asks its icons to use, as a tray would.
bool setTrayForeground(const PrivateDisplay& display, const QColor& foreground)
{
    xcb_connection_t* connection = xcb_connect(display.name().toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    };
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom("_NET_SYSTEM_TRAY_S0")), nullptr);
    const xcb_window_t manager = owner ? owner->owner : XCB_NONE;
    std::free(owner);
    if (manager != XCB_NONE) {
        // Foreground, error, warning and success, each as 16-bit red, green and blue.
        uint32_t colors[12] = {};
        colors[0] = uint32_t(foreground.red() * 257);
        colors[1] = uint32_t(foreground.green() * 257);
        colors[2] = uint32_t(foreground.blue() * 257);
        // Checked, so that the server has carried it out before this connection closes.
        xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, manager,
                                                                      atom("_NET_SYSTEM_TRAY_COLORS"),
                                                                      XCB_ATOM_CARDINAL, 32, 12, colors));
        if (error) {
            ADD_FAILURE() << "the tray's colours were not set: X error " << int(error->error_code);
            std::free(error);
            xcb_disconnect(connection);
            return false;
        }
    }
    xcb_disconnect(connection);
    return manager != XCB_NONE;
}

// tint2 as an XEmbed tray of one dark (#202020) panel at the bottom right, holding nothing but the
// tray and a clock.
QString writeTint2Configuration(const QString& folder)
{
    const QString path = folder + QStringLiteral("/tint2rc");
    writeFile(path, QByteArrayLiteral("rounded = 0\nborder_width = 0\nbackground_color = #202020 100\n"
                                      "border_color = #000000 0\npanel_items = SC\n"
                                      "panel_position = bottom right horizontal\npanel_size = 120 32\n"
                                      "panel_margin = 0 0\npanel_padding = 2 0 2\npanel_background_id = 1\n"
                                      "panel_layer = top\nstrut_policy = none\nsystray_padding = 2 2 2\n"
                                      "systray_background_id = 0\nsystray_icon_size = 22\ntime1_format = %H\n"
                                      "clock_font_color = #808080 100\n"));
    return path;
}

// xfce4-panel's settings: one panel along the top of the screen holding its notification area,
// which hosts StatusNotifierItems and docks XEmbed icons.
void writeXfcePanelConfiguration(const QString& configHome)
{
    const QString folder = configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/xfce4-panel.xml"),
              QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<channel name=\"xfce4-panel\" version=\"1.0\">\n"
                                " <property name=\"configver\" type=\"int\" value=\"2\"/>\n"
                                " <property name=\"panels\" type=\"array\">\n"
                                "  <value type=\"int\" value=\"1\"/>\n"
                                "  <property name=\"panel-1\" type=\"empty\">\n"
                                "   <property name=\"position\" type=\"string\" value=\"p=6;x=0;y=0\"/>\n"
                                "   <property name=\"length\" type=\"uint\" value=\"100\"/>\n"
                                "   <property name=\"position-locked\" type=\"bool\" value=\"true\"/>\n"
                                "   <property name=\"size\" type=\"uint\" value=\"30\"/>\n"
                                "   <property name=\"plugin-ids\" type=\"array\">\n"
                                "    <value type=\"int\" value=\"1\"/>\n"
                                "   </property>\n"
                                "  </property>\n"
                                " </property>\n"
                                " <property name=\"plugins\" type=\"empty\">\n"
                                "  <property name=\"plugin-1\" type=\"string\" value=\"systray\"/>\n"
                                " </property>\n"
                                "</channel>\n"));
}

const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

bool hasPrograms(const QStringList& programs)
{
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
}

// The items a tray's watcher on the bus has registered, as it lists them.
QStringList registeredItems(const QString& busAddress)
{
    const QString name = QStringLiteral("watcher-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList items;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(busAddress, name);
        QDBusInterface properties(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                  QStringLiteral("/StatusNotifierWatcher"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), connection);
        const QDBusReply<QDBusVariant> reply =
            properties.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                            QStringLiteral("RegisteredStatusNotifierItems"));
        if (reply.isValid())
            items = reply.value().variant().toStringList();
    }
    QDBusConnection::disconnectFromBus(name);
    return items;
}

// The icon pixmap of that side that an item offers, as the tray reads it.
QImage itemPixmap(const QString& busAddress, const QString& item, int side)
{
    const QString name = QStringLiteral("item-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QImage image;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(busAddress, name);
        const QString service = item.section(QLatin1Char('/'), 0, 0);
        for (const QImage& offered : statusNotifierPixmaps(connection, service, QStringLiteral("/StatusNotifierItem")))
            if (offered.size() == QSize(side, side))
                image = offered;
    }
    QDBusConnection::disconnectFromBus(name);
    return image;
}

} // namespace

// The launch finishes once the icon is drawn in its tray; a tray that takes the selection but never
// takes the icon in (it hangs) holds the launch back only a moment.
TEST(TrayEndToEnd, ATrayThatNeverTakesTheIconInDoesNotHoldTheLaunch)
{
    TrayRun run;
    ASSERT_FALSE(run.display.name().isEmpty());
    OtherXClient hungTray(run.display.name());
    ASSERT_TRUE(hungTray.take("_NET_SYSTEM_TRAY_S0"));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    EXPECT_TRUE(run.app.waitUntilReady()) << run.app.standardError().toStdString();
    EXPECT_TRUE(run.app.isRunning());
}

// "Screenshot" in the actions with a capture tool that hangs (gnome-screenshot does without a
// session bus): once the tool has run 10 seconds the user is told, and the report goes when the
// tool ends.
TEST(TrayEndToEnd, AScreenshotToolThatHangsIsReportedUntilItEnds)
{
    TrayRun run;
    ASSERT_FALSE(run.display.name().isEmpty());
    const QString tools = run.environment.path(QStringLiteral("bin"));
    QDir().mkpath(tools);
    const QString tool =
        writeFile(tools + QStringLiteral("/gnome-screenshot"), "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 600\n");
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    run.app.environment.insert(QStringLiteral("PATH"),
                               tools + QLatin1Char(':') + run.app.environment.value(QStringLiteral("PATH")));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.app.waitUntilReady()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.app.waitFor([&] { return run.itemWindowShown(); }));

    // Resting on the item opens the actions; "Screenshot" is the card below their header.
    const std::optional<QRect> item = run.display.frame(run.display.visibleWindows(itemWindowTitle).first());
    ASSERT_TRUE(item);
    ASSERT_TRUE(run.pointer(
        {QStringLiteral("mousemove"), QString::number(item->left() + 8), QString::number(item->top() + 11)}));
    std::optional<QRect> popover;
    ASSERT_TRUE(run.app.waitFor([&] { return (popover = run.display.visibleFrame(actions)).has_value(); }));
    // The arrow, the content's margin, the header (28 high), the spacing, then into the card.
    const QPoint card(popover->center().x(), popover->top() + 7 + 12 + 28 + 12 + 20);
    ASSERT_TRUE(run.pointer({QStringLiteral("mousemove"), QString::number(card.x()), QString::number(card.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(run.app.waitFor([&] { return QFile::exists(tool + QStringLiteral(".pid")); }))
        << run.app.standardError().toStdString();
    QElapsedTimer running;
    running.start();

    const QString reportTitle = QStringLiteral("Screenshot");
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(reportTitle).size() == 1; }, 60000))
        << run.app.standardError().toStdString();
    // Not at once: the tool had run its while (seen started a moment after it was).
    EXPECT_GE(running.elapsed(), 5000);
    // The line is written before the report shows; it may reach this end of the pipe a moment later.
    EXPECT_TRUE(run.app.waitFor([&] {
        return run.app.standardError().contains("Screenshot tool has not finished after 10 s: gnome-screenshot\n");
    })) << run.app.standardError().toStdString();

    bool ok = false;
    const pid_t pid = pid_t(readFile(tool + QStringLiteral(".pid")).trimmed().toLongLong(&ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(reportTitle).isEmpty(); }));
    EXPECT_TRUE(run.app.isRunning());
}

TEST(TrayEndToEnd, TheIconShowsInWhicheverTrayAppearsInEitherOrder)
{
    TrayRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyItemWindow(nullptr); }));

    // A tray of StatusNotifierItems appears: the item registers with it, with its icon.
    auto watcher = std::make_unique<FakeStatusNotifierWatcher>(run.bus.address());
    ASSERT_TRUE(watcher->isRegistered());
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyNotifierItem(*watcher); }, trayChangeTimeout));
    const QString item = watcher->items.first();
    EXPECT_EQ(watcher->itemProperty(item, QStringLiteral("Id")).toString(), QStringLiteral("Orrilo"));
    EXPECT_TRUE(pixmapSizes(watcher->itemProperty(item, QStringLiteral("IconPixmap"))).contains(QSize(22, 22)));
    // A click in the tray opens the actions; the next closes them.
    ASSERT_TRUE(watcher->activate(item, QPoint(1200, 10)));
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
    ASSERT_TRUE(watcher->activate(item, QPoint(1200, 10)));
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));

    // It goes while the actions hang from the item in it: the item's own window comes back and
    // the actions close with the tray. Then an XEmbed tray appears: the icon docks in it.
    ASSERT_TRUE(watcher->activate(item, QPoint(1200, 10)));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
    watcher.reset();
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyItemWindow(nullptr); }, trayChangeTimeout));
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));
    {
        XEmbedTray tray(run.display, false);
        ASSERT_TRUE(tray.isRunning());
        ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyDockedIcon(nullptr); }, trayChangeTimeout));
        // Resting the pointer on the icon opens the actions; a press elsewhere closes them.
        const std::optional<QRect> icon = run.display.visibleFrame(iconTitle);
        ASSERT_TRUE(icon);
        ASSERT_TRUE(run.pointer(
            {QStringLiteral("mousemove"), QString::number(icon->center().x()), QString::number(icon->center().y())}));
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
        ASSERT_TRUE(run.pointer({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("400"),
                                 QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));
        // The mark is drawn dark on the light panel.
        EXPECT_TRUE(run.app.waitFor(
            [&] { return countPixels(run.iconOnScreen(), [](const QColor& c) { return c.lightness() < 60; }) > 40; }));
        run.saveTrayCorner(QStringLiteral("tray-icon-in-light-xembed-tray"));
        // A tray that names its icons' colour gets the mark in that colour.
        ASSERT_TRUE(setTrayForeground(run.display, QColor(0, 0, 255)));
        EXPECT_TRUE(run.app.waitFor(
            [&] {
                return countPixels(run.iconOnScreen(),
                                   [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; })
                       > 40;
            },
            trayChangeTimeout))
            << run.app.standardError().toStdString();
        run.saveTrayCorner(QStringLiteral("tray-icon-in-xembed-tray-with-its-colour"));
    }
    // The XEmbed tray goes: the item's window again, and no icon left standing on the desktop.
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyItemWindow(nullptr); }, trayChangeTimeout));

    // A tray of StatusNotifierItems after the XEmbed one.
    watcher = std::make_unique<FakeStatusNotifierWatcher>(run.bus.address());
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyNotifierItem(*watcher); }, trayChangeTimeout));

    // With both kinds at once, when the StatusNotifierItem tray gives way the icon moves into the
    // XEmbed tray that stays.
    XEmbedTray tray(run.display, true);
    ASSERT_TRUE(tray.isRunning());
    watcher.reset();
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyDockedIcon(nullptr); }, trayChangeTimeout));
    // On the dark panel the mark's light edge shows.
    EXPECT_TRUE(run.app.waitFor(
        [&] { return countPixels(run.iconOnScreen(), [](const QColor& c) { return c.lightness() > 200; }) > 40; }));
    run.saveTrayCorner(QStringLiteral("tray-icon-in-dark-xembed-tray"));
    // Reported at the next refresh of the item.
    EXPECT_TRUE(run.app.waitFor([&] { return run.app.state() && run.app.state()->statusItemVisible; }));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// On a dark XFCE desktop: the icon docked in tint2's dark panel reads on it; the actions opened by
// resting on it close when the item moves to xfce4-panel's notification area, whose dark panel
// gets an icon that reads on it as well.
TEST(TrayEndToEnd, OnADarkDesktopTheIconReadsInTint2AndXfcePanelAndThePopoverFollowsItsAnchor)
{
    if (!hasPrograms({QStringLiteral("tint2"), QStringLiteral("xfce4-panel"), QStringLiteral("xfwm4"), xfconfd,
                      QStringLiteral("xsettingsd")}))
        GTEST_SKIP() << "needs tint2, xfce4-panel, xfconfd, xfwm4 and xsettingsd";
    TrayRun run;
    ASSERT_FALSE(run.display.name().isEmpty());
    // The desktop's dark theme, as xfsettingsd publishes it.
    XSettingsDaemon settings(run.display.environment());
    ASSERT_TRUE(settings.configure(QStringLiteral("Net/ThemeName \"Adwaita-dark\"")));
    ASSERT_TRUE(settings.start());
    OtherXClient client(run.display.name());
    ASSERT_TRUE(run.app.waitFor([&] { return client.isOwned("_XSETTINGS_S0"); }));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyItemWindow(nullptr); }));

    QProcessEnvironment desktop = run.display.environment(run.app.environment);
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), run.bus.address());
    desktop.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    desktop.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    // The dark variant of GTK's own theme (the named dark theme is not installed here).
    desktop.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));

    // XFCE's own window manager, which tint2 needs as well.
    WindowManager manager(run.display, run.environment, WindowManager::Program::xfwm4, run.bus.address());
    ASSERT_TRUE(manager.isRunning()) << manager.describe().toStdString();
    QTemporaryDir folder;
    DesktopProgram tint2(QStringLiteral("tint2"), {QStringLiteral("-c"), writeTint2Configuration(folder.path())},
                         desktop);
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyDockedIcon(nullptr); }, trayChangeTimeout))
        << run.app.standardError().toStdString();

    // The docked icon's glyph against tint2's panel.
    const BrandCaptureIconFactory::StatusImage mark = BrandCaptureIconFactory::menuBarStatusImage(13, false);
    const std::optional<QRect> icon = run.display.visibleFrame(iconTitle);
    ASSERT_TRUE(icon);
    const int side = std::min(icon->width(), icon->height());
    const QImage glyph = TrayIconImage::render(mark.image, true, side, QColor(Qt::black));
    const QPoint offset((icon->width() - side) / 2, (icon->height() - side) / 2);
    QImage shown;
    QColor panel;
    EXPECT_TRUE(run.app.waitFor([&] {
        shown = run.iconOnScreen();
        panel = shown.isNull() ? QColor() : shown.pixelColor(0, 0);
        return !shown.isNull() && GlyphContrast::of(shown, glyph, panel, offset) >= 3.0;
    })) << GlyphContrast::of(shown, glyph, panel, offset)
        << " on " << panel.name().toStdString();
    EXPECT_LT(panel.lightness(), 64) << panel.name().toStdString();
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    run.screen()
        .copy(icon->adjusted(-16, -6, 16, 6))
        .scaled(icon->adjusted(-16, -6, 16, 6).size() * 8, Qt::KeepAspectRatio, Qt::FastTransformation)
        .save(QStringLiteral(ORRILO_RENDER_DIR "/tray-icon-in-dark-tint2.png"));

    // Resting the pointer on the icon opens the actions.
    ASSERT_TRUE(run.pointer(
        {QStringLiteral("mousemove"), QString::number(icon->center().x()), QString::number(icon->center().y())}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));

    // xfce4-panel comes (back): the item moves to its notification area, and the actions it hung
    // from the tint2 icon close.
    // The panel reads its settings from the settings service xfwm4 was given.
    writeXfcePanelConfiguration(run.environment.configHome());
    DesktopProgram panelProgram(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")}, desktop);
    QStringList items;
    ASSERT_TRUE(run.app.waitFor(
        [&] {
            items = registeredItems(run.bus.address());
            return items.size() == 1 && run.noIconWindow() && !run.itemWindowShown();
        },
        20000))
        << items.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));

    // The icon xfce4-panel reads, over its dark panel.
    const QImage screen = run.screen();
    const QColor xfcePanel = screen.pixelColor(1270, 15);
    EXPECT_LT(xfcePanel.lightness(), 64) << xfcePanel.name().toStdString();
    for (const int size : {16, 22, 24}) {
        SCOPED_TRACE(size);
        const QImage pixmap = itemPixmap(run.bus.address(), items.first(), size);
        ASSERT_FALSE(pixmap.isNull());
        const QImage over = GlyphContrast::over(pixmap, xfcePanel);
        EXPECT_GE(GlyphContrast::of(over, TrayIconImage::render(mark.image, true, size, QColor(Qt::black)), xfcePanel),
                  3.0);
    }
    // The panel's notification area, for people to look at.
    EXPECT_TRUE(run.app.waitFor([&] {
        const QImage strip = run.screen().copy(0, 0, 64, 30);
        return countPixels(strip, [](const QColor& c) { return c.lightness() > 200; }) > 20;
    }));
    run.screen()
        .copy(0, 0, 64, 30)
        .scaled(512, 240, Qt::KeepAspectRatio, Qt::FastTransformation)
        .save(QStringLiteral(ORRILO_RENDER_DIR "/tray-icon-in-dark-xfce4-panel.png"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
