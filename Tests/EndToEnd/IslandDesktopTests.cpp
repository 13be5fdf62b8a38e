#include "DesktopProgram.h"
#include "DesktopRun.h"
#include "WindowManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

// The island among the desktop's own programs: a file manager that holds the keyboard, window
// managers, a bottom panel and a compositor that come and go while the island shows, and monitors
// switched off or resized under it.

namespace {

// Another program on the test's display, speaking X directly. Ends its connection, and with it
// its windows, with the object.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

    // Sends the window manager's "take the focus" message to another program's window, dated `time`.
    void sendTakeFocus(xcb_window_t window, xcb_timestamp_t time)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_TAKE_FOCUS");
        message.data.data32[1] = time;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // Covers the screen with a window of one colour beneath every other window.
    void showBackdrop(QColor color)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {uint32_t(color.rgb() & 0xFFFFFF), 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        const uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return result;
    }
    // Waits until the server has done everything asked so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
};

// Xfce's manager set to refuse windows that ask for the keyboard on their own.
void preventFocusStealing(const TestEnvironment& environment)
{
    writeFile(environment.configHome() + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<channel name=\"xfwm4\" version=\"1.0\">\n"
              "  <property name=\"general\" type=\"empty\">\n"
              "    <property name=\"prevent_focus_stealing\" type=\"bool\" value=\"true\"/>\n"
              "  </property>\n"
              "</channel>\n");
}

} // namespace

TEST(IslandAmongDesktopPrograms, RestingThePointerOnTheIslandTakesTheKeyboardFromTheFileManager)
{
    const struct
    {
        const char* name;
        std::optional<WindowManager::Program> manager;
        bool preventsFocusStealing;
    } cases[] = {
        {"no window manager", std::nullopt, false},
        {"openbox", WindowManager::Program::openbox, false},
        {"xfwm4", WindowManager::Program::xfwm4, false},
        {"xfwm4 preventing focus stealing", WindowManager::Program::xfwm4, true},
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        DesktopRun run;
        if (scenario.preventsFocusStealing)
            preventFocusStealing(run.environment);
        std::unique_ptr<WindowManager> manager;
        if (scenario.manager) {
            manager =
                std::make_unique<WindowManager>(run.display, run.environment, *scenario.manager, run.bus.address());
            ASSERT_TRUE(manager->isRunning()) << manager->describe().toStdString();
        }
        DesktopProgram thunar(QStringLiteral("thunar"), {run.folder}, run.desktopEnvironment());
        const QString fileManager = QStringLiteral("Screenshots - Thunar");
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(fileManager).size() == 1; }, 20000));
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        const QString name = QStringLiteral("Screenshot 2026-12-14 at 18.00.00.png");
        const QString shot = run.shoot(name);
        ASSERT_FALSE(shot.isEmpty());
        ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
        const QRect frame = *run.islandFrame();

        // Another program dates a message to the island by the wall clock, as pcmanfm does when it
        // asks for dragged files: the island's idea of the server's time runs far ahead of it.
        OtherProgram other(run.display.name());
        ASSERT_TRUE(other.isConnected());
        other.sendTakeFocus(run.islandWindow().toUInt(), xcb_timestamp_t(QDateTime::currentSecsSinceEpoch()));

        // The file manager takes the keyboard: by a click under a window manager; without one, by
        // setting the focus itself.
        const QRect fileManagerFrame = *run.display.visibleFrame(fileManager);
        ASSERT_TRUE(run.pointAt(fileManagerFrame.center()));
        if (scenario.manager)
            ASSERT_TRUE(run.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        else
            ASSERT_TRUE(run.xdotool(
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), run.display.visibleWindow(fileManager)}));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(fileManager); }));

        // The pointer comes to rest on the island: the keyboard follows it, and the next key is the
        // island's.
        ASSERT_TRUE(run.pointAt(frame.center()));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(DesktopRun::island); }))
            << run.display.keyboardFocus().toStdString();
        // Delete, which the file manager would take for its own selection, moves the island's
        // screenshot to the Trash.
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
        const QString trashed = run.environment.dataHome() + QStringLiteral("/Trash/files/") + name;
        EXPECT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(trashed) && !QFileInfo::exists(shot); }));
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}

TEST(IslandAmongDesktopPrograms, APanelThatTakesTheBottomOfTheScreenMovesTheIslandAboveItAndBack)
{
    for (const WindowManager::Program program : {WindowManager::Program::openbox, WindowManager::Program::xfwm4}) {
        SCOPED_TRACE(program == WindowManager::Program::openbox ? "openbox" : "xfwm4");
        DesktopRun run;
        WindowManager manager(run.display, run.environment, program, run.bus.address());
        ASSERT_TRUE(manager.isRunning()) << manager.describe().toStdString();
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 19.00.00.png")).isEmpty());
        ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
        const QRect screen(0, 0, 1280, 800);
        ASSERT_EQ(run.workArea(), screen);
        EXPECT_EQ(run.islandFrame(), DesktopRun::cornerOf(screen, 232));

        // tint2 along the bottom edge, 40 pixels high, reserving its strip.
        const QString configuration =
            writeFile(run.environment.path(QStringLiteral("tint2rc")), "panel_items = T\n"
                                                                       "panel_position = bottom center horizontal\n"
                                                                       "panel_size = 100% 40\n"
                                                                       "panel_layer = top\n"
                                                                       "strut_policy = follow_size\n"
                                                                       "autohide = 0\n");
        const QRect aboveThePanel(0, 0, 1280, 760);
        {
            DesktopProgram panel(QStringLiteral("tint2"), {QStringLiteral("-c"), configuration},
                                 run.desktopEnvironment());
            ASSERT_TRUE(run.app.waitFor([&] { return run.workArea() == aboveThePanel; }));
            EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(aboveThePanel, 232); }))
                << run.islandFrame()->y();
        }
        // The panel gone, the island goes back down to the screen's corner.
        ASSERT_TRUE(run.app.waitFor([&] { return run.workArea() == screen; }));
        EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(screen, 232); }))
            << run.islandFrame()->y();
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}

TEST(IslandAmongDesktopPrograms, ACompositorThatStartsOrStopsSwitchesTheIslandBetweenGlassAndOpaqueAtOnce)
{
    DesktopRun run;
    // A saturated colour behind the island, which only glass lets through.
    const QColor backdrop(200, 30, 30);
    OtherProgram desktop(run.display.name());
    ASSERT_TRUE(desktop.isConnected());
    desktop.showBackdrop(backdrop);
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 20.00.00.png")).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    const QRect frame = *run.islandFrame();

    // The corner outside the rounded body shows what lies beneath in both looks (never a black
    // square); the body's left edge, a few pixels in, is tinted by the backdrop only through glass.
    enum class Look { glass, opaque };
    auto shows = [&](Look look) {
        const QImage pixels = run.grab(frame);
        if (pixels.isNull())
            return false;
        const QColor corner = pixels.pixelColor(1, 1);
        const QColor body = pixels.pixelColor(3, pixels.height() / 2);
        const bool cornerShowsBackdrop = corner == backdrop;
        const int tint = body.red() - body.green();
        return cornerShowsBackdrop && (look == Look::glass ? tint >= 16 : std::abs(tint) <= 6);
    };
    auto save = [&](const char* name) {
        QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
        run.grab(frame).save(QStringLiteral(ORRILO_RENDER_DIR "/island-%1.png").arg(QLatin1String(name)));
    };
    ASSERT_TRUE(run.app.waitFor([&] { return shows(Look::opaque); }));
    save("without-compositor");

    {
        DesktopProgram picom(QStringLiteral("picom"),
                             {QStringLiteral("--backend"), QStringLiteral("xrender"), QStringLiteral("--config"),
                              QStringLiteral("/dev/null")},
                             run.desktopEnvironment());
        ASSERT_TRUE(picom.isRunning());
        EXPECT_TRUE(run.app.waitFor([&] { return shows(Look::glass); }));
        save("compositor-started");

        // Hidden and shown again under the compositor, by the hotkey: glass from the start.
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+2")}));
        ASSERT_TRUE(run.app.waitFor([&] { return run.islandWindow().isEmpty(); }));
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+2")}));
        ASSERT_TRUE(run.app.waitFor([&] { return run.islandFrame() == frame; }));
        ASSERT_TRUE(run.app.waitFor([&] { return shows(Look::glass); }));
    }
    // The compositor gone: opaque, with the corners cut away rather than left black.
    EXPECT_TRUE(run.app.waitFor([&] { return shows(Look::opaque); }));
    save("compositor-stopped");
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// X11 window managers leave a window where it was when its monitor goes: the island moves at once
// onto a screen that exists, and into the smaller area of a monitor whose mode shrinks.
TEST(IslandAmongDesktopPrograms, TheIslandMovesOntoAScreenThatExistsWhenItsMonitorGoesOrShrinks)
{
    if (!PrivateDisplay::canRunXorg())
        GTEST_SKIP() << "needs Xorg with its dummy video driver, run by the superuser";
    for (const bool withWindowManager : {false, true}) {
        SCOPED_TRACE(withWindowManager ? "openbox" : "no window manager");
        DesktopRun run({QSize(1280, 800), QSize(1280, 800)});
        PrivateDisplay& display = run.display;
        ASSERT_FALSE(display.name().isEmpty());
        std::optional<WindowManager> manager;
        if (withWindowManager) {
            manager.emplace(display, run.environment);
            ASSERT_TRUE(manager->isRunning()) << manager->describe().toStdString();
        }
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();

        const auto xrandr = [&](const QStringList& arguments) {
            int exitCode = -1;
            display.run(QStringLiteral("xrandr"), arguments, &exitCode);
            return exitCode == 0;
        };
        const QString left = PrivateDisplay::outputName(0);
        const QString right = PrivateDisplay::outputName(1);
        // Wholly on the monitor of that output, wherever xrandr has put it.
        const auto islandWhollyOn = [&](const QString& output) {
            const std::optional<QRect> monitor = display.monitor(output);
            const std::optional<QRect> frame = run.islandFrame();
            return monitor && frame && monitor->contains(*frame);
        };
        const auto where = [&] {
            const QRect frame = run.islandFrame().value_or(QRect());
            return QStringLiteral("island at %1,%2; ").arg(frame.x()).arg(frame.y()).toStdString()
                   + display.run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).toStdString();
        };

        // Shown on the right monitor, where the pointer is.
        ASSERT_TRUE(run.pointAt(QPoint(1900, 400)));
        ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 17.00.00.png")).isEmpty());
        ASSERT_TRUE(run.app.waitFor([&] { return islandWhollyOn(right); })) << where();

        ASSERT_TRUE(xrandr({QStringLiteral("--addmode"), right, QStringLiteral("1024x768")}));
        ASSERT_TRUE(xrandr({QStringLiteral("--output"), right, QStringLiteral("--mode"), QStringLiteral("1024x768")}));
        EXPECT_TRUE(run.app.waitFor([&] {
            return display.monitor(right).value_or(QRect()).width() == 1024 && islandWhollyOn(right);
        })) << where();

        ASSERT_TRUE(xrandr({QStringLiteral("--output"), right, QStringLiteral("--off")}));
        EXPECT_TRUE(run.app.waitFor([&] { return !display.monitor(right) && islandWhollyOn(left); })) << where();

        // The right monitor comes back on the left: the primary one moves over, and the island with it.
        ASSERT_TRUE(xrandr({QStringLiteral("--output"), right, QStringLiteral("--mode"), QStringLiteral("1280x800"),
                            QStringLiteral("--left-of"), left}));
        ASSERT_EQ(display.monitor(left), QRect(1280, 0, 1280, 800)) << where();
        EXPECT_TRUE(run.app.waitFor([&] { return islandWhollyOn(left); })) << where();
        // Then the primary monitor goes, with the island on it.
        ASSERT_TRUE(xrandr({QStringLiteral("--output"), left, QStringLiteral("--off")}));
        ASSERT_EQ(display.monitor(right), QRect(0, 0, 1280, 800)) << where();
        EXPECT_TRUE(run.app.waitFor([&] { return islandWhollyOn(right); })) << where();
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}
