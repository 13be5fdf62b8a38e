#include "AppProcess.h"
#include "DBusDaemon.h"
#include "FakeStatusNotifierWatcher.h"
#include "PrivateDisplay.h"

#include <QDBusArgument>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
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
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        if (bytes.size() == qsizetype(width) * height * 4)
            sizes.append(QSize(width, height));
    }
    argument.endArray();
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

} // namespace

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

    // It goes: the item's own window comes back. Then an XEmbed tray appears: the icon docks in it.
    watcher.reset();
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsOnlyItemWindow(nullptr); }, trayChangeTimeout));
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
    EXPECT_TRUE(run.app.waitFor([&] { return run.app.state() && run.app.state()->statusItemVisible; }, 5000));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
