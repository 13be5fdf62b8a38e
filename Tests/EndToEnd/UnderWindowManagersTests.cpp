#include "DesktopProgram.h"
#include "DesktopRun.h"
#include "FakeStatusNotifierWatcher.h"
#include "WindowManager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

// The island, its popovers and the windows opened from it under the window managers people run:
// each test on an X server and a session bus of its own, with the real manager.

namespace {

using Program = WindowManager::Program;

std::string testName(const testing::TestParamInfo<Program>& info)
{
    return WindowManager::programName(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

// Whether the window is mapped and not iconified by its manager.
bool isViewable(const PrivateDisplay& display, const QString& window)
{
    return display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
        .contains(QStringLiteral("Map State: IsViewable"));
}

std::string text(const QRect& rect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()).toStdString();
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A normal window of another application (xmessage), of one colour where it shows no text.
class OtherWindow
{
public:
    OtherWindow(DesktopRun& run, const QString& title, const QRect& geometry, QColor color = QColor(200, 30, 30))
        : m_run(run), m_title(title), m_program(QStringLiteral("xmessage"),
                                                {QStringLiteral("-title"), title, QStringLiteral("-name"), title,
                                                 QStringLiteral("-bg"), color.name(), QStringLiteral("-geometry"),
                                                 QStringLiteral("%1x%2+%3+%4")
                                                     .arg(geometry.width())
                                                     .arg(geometry.height())
                                                     .arg(geometry.x())
                                                     .arg(geometry.y()),
                                                 title},
                                                run.desktopEnvironment())
    {
    }

    bool waitUntilShown()
    {
        return m_run.app.waitFor([&] { return m_run.display.visibleWindows(m_title).size() == 1; });
    }
    QRect frame() const { return m_run.display.visibleFrame(m_title).value_or(QRect()); }
    bool holdsKeyboard() const { return m_run.display.holdsKeyboard(m_title); }
    // A click on the window where it shows only its colour, once the window holds the keyboard.
    bool click(QPoint offset = QPoint(20, 20))
    {
        return m_run.pointAt(frame().topLeft() + offset)
               && m_run.xdotool({QStringLiteral("click"), QStringLiteral("1")})
               && m_run.app.waitFor([&] { return holdsKeyboard(); });
    }

private:
    DesktopRun& m_run;
    QString m_title;
    DesktopProgram m_program;
};

// The real bundle under a window manager, once both run.
struct ManagedRun : DesktopRun
{
    std::unique_ptr<WindowManager> manager;

    explicit ManagedRun(Program program, QSize screen = QSize(1280, 800)) : DesktopRun(screen)
    {
        manager = std::make_unique<WindowManager>(display, environment, program, bus.address());
    }

    bool isRunning() const { return manager->isRunning(); }

    // The pointer comes to rest on the island from elsewhere, and the island holds the keyboard.
    bool hoverIsland() { return DesktopRun::hoverIsland(manager->keyboardFollowsPointer()); }

    // The workspace the manager shows, and the one it keeps a window on.
    std::optional<int> currentDesktop() const { return cardinal(QStringLiteral("-root"), "_NET_CURRENT_DESKTOP"); }
    std::optional<int> desktopOf(const QString& window) const
    {
        return cardinal(QStringLiteral("-id"), "_NET_WM_DESKTOP", window);
    }
    // The frame of the one window of that title, once it shows.
    std::optional<QRect> shownFrame(const QString& title)
    {
        std::optional<QRect> frame;
        app.waitFor([&] { return (frame = display.visibleFrame(title)).has_value(); });
        return frame;
    }
    // Shows that workspace, as a pager asks the manager to.
    bool showDesktop(int desktop)
    {
        return xdotool({QStringLiteral("set_desktop"), QString::number(desktop)})
               && app.waitFor([&] { return currentDesktop() == desktop; });
    }

    // The island shows the newest screenshot, of `color`, in front of every other window there.
    bool showsIslandAbove(QColor color) const
    {
        const std::optional<QRect> frame = islandFrame();
        if (!frame || !isViewable(display, islandWindow()))
            return false;
        const QImage pixels = grab(*frame);
        return !pixels.isNull() && near(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), color, 40);
    }

private:
    std::optional<int> cardinal(const QString& where, const char* property, const QString& window = {}) const
    {
        QStringList arguments{where};
        if (!window.isEmpty())
            arguments << window;
        const QString value = display.run(QStringLiteral("xprop"), arguments << QLatin1String(property))
                                  .section(QLatin1Char('='), 1)
                                  .trimmed();
        bool isNumber = false;
        const qint64 number = value.toLongLong(&isNumber);
        return isNumber ? std::optional<int>(int(number)) : std::nullopt;
    }
};

#define SKIP_WITHOUT(program)                                                                                          \
    if (!WindowManager::isInstalled(program) || QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())  \
    GTEST_SKIP() << "needs " << WindowManager::programName(program).toStdString() << " and xmessage"

class IslandAmongOtherWindows : public testing::TestWithParam<Program>
{};

} // namespace

// KWin by default hides the tool windows of an application that is not active; xfwm4 stacked a
// clicked window over the island. The island stays up and in front whatever window is clicked.
TEST_P(IslandAmongOtherWindows, StaysShownInFrontOfAWindowThatIsClicked)
{
    SKIP_WITHOUT(GetParam());
    ManagedRun run(GetParam());
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QColor shot(0, 128, 128);
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 09.00.00.png"), shot).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));

    // A window of another application reaching under the island.
    const QRect island = *run.islandFrame();
    OtherWindow other(run, QStringLiteral("Other"),
                      QRect(island.center() - QPoint(500, 350), island.center() + QPoint(40, 40)));
    ASSERT_TRUE(other.waitUntilShown());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(run.hoverIsland());
        ASSERT_TRUE(other.click());
        EXPECT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(shot); }));
    }
    // A new screenshot shows in the island, in front, while the other window stays active.
    const QColor next(30, 90, 200);
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 09.00.01.png"), next).isEmpty());
    EXPECT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(next); }));
    EXPECT_TRUE(run.hoverIsland());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, IslandAmongOtherWindows,
                         testing::Values(Program::kwin, Program::xfwm4, Program::openbox), testName);

namespace {

class EditorFromTheIsland : public testing::TestWithParam<Program>
{};

} // namespace

// Ctrl+E on the hovered island opens the editor with the keyboard, each time.
TEST_P(EditorFromTheIsland, TakesTheKeyboardEachTime)
{
    SKIP_WITHOUT(GetParam());
    ManagedRun run(GetParam());
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("Screenshot 2026-12-14 at 10.0%1.00.png").arg(round);
        ASSERT_FALSE(run.shoot(name).isEmpty()) << run.app.standardError().toStdString();
        ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
        ASSERT_TRUE(run.hoverIsland()) << run.display.describeKeyboardFocus().toStdString();
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
        const QString editor = QStringLiteral("Edit ") + name;
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(editor).size() == 1; }))
            << run.display.describeKeyboardFocus().toStdString();
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(editor); }))
            << run.display.describeKeyboardFocus().toStdString();
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, EditorFromTheIsland,
                         testing::Values(Program::icewm, Program::matchbox, Program::mutter, Program::fluxbox,
                                         Program::i3, Program::awesome, Program::xfwm4, Program::openbox,
                                         Program::kwin),
                         testName);

// i3 publishes no work area and puts a floating window it takes on a little below where it asked
// to be: the island still sits 12 points in from the corner of the screen above i3bar.
TEST(IslandUnderI3, SitsInsideTheScreenAboveTheBar)
{
    SKIP_WITHOUT(Program::i3);
    ManagedRun run(Program::i3);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_FALSE(run.workArea()) << "i3 publishes a work area now";
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString bar = run.display
                            .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                             QStringLiteral("--class"), QStringLiteral("^i3bar$")})
                            .section(QLatin1Char('\n'), 0, 0);
    const std::optional<QRect> barFrame = run.display.frame(bar);
    ASSERT_TRUE(barFrame);
    const QRect screen(0, 0, 1280, 800);
    const QRect aboveTheBar(0, 0, 1280, barFrame->top());
    ASSERT_LT(aboveTheBar.height(), screen.height());

    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 11.00.00.png")).isEmpty());
    EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(aboveTheBar, 232); }))
        << run.islandFrame().value_or(QRect()).y();
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    run.grab(QRect(880, 480, 400, 320)).save(QStringLiteral(ORRILO_RENDER_DIR "/island-above-i3bar.png"));

    // Hidden and shown again by the hotkey: the same place, every show.
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+2")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.islandWindow().isEmpty(); }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+2")}));
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(aboveTheBar, 232); }))
        << run.islandFrame().value_or(QRect()).y();
    EXPECT_TRUE(screen.contains(run.islandFrame().value_or(QRect())));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// icewm's Alt+Tab goes round the windows the user works in: the island is not one of them.
TEST(IslandUnderIcewm, TheSwitcherPassesTheIslandBy)
{
    SKIP_WITHOUT(Program::icewm);
    ManagedRun run(Program::icewm);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 12.00.00.png")).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    OtherWindow first(run, QStringLiteral("First"), QRect(40, 40, 300, 200));
    OtherWindow second(run, QStringLiteral("Second"), QRect(400, 40, 300, 200));
    ASSERT_TRUE(first.waitUntilShown());
    ASSERT_TRUE(second.waitUntilShown());
    ASSERT_TRUE(second.click());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The island was used last before the first window: it would be the switcher's first choice.
        ASSERT_TRUE(run.hoverIsland());
        ASSERT_TRUE(first.click());
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")}));
        EXPECT_TRUE(run.app.waitFor([&] { return second.holdsKeyboard(); }))
            << run.display.describeKeyboardFocus().toStdString();
        EXPECT_FALSE(run.display.holdsKeyboard(DesktopRun::island));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// A work area that other programs published empty, off the screen or a pixel wide: the island
// takes the screen's corner instead and stays wholly on the screen.
TEST(IslandInAPublishedWorkArea, AWorkAreaThatCannotHoldTheIslandLeavesItOnTheScreen)
{
    DesktopRun run(QSize(1440, 900));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 13.00.00.png")).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    auto publish = [&](const QString& area) {
        run.display.run(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
                         QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"), area});
    };
    const QRect screen(0, 0, 1440, 900);
    const QRect abovePanel(0, 0, 1440, 860);
    for (const char* area : {"0,0,0,0", "5000,5000,100,100", "1430,890,1,1"}) {
        SCOPED_TRACE(area);
        // A sound work area first, so that the island moves when the bad one comes.
        publish(QStringLiteral("0,0,1440,860"));
        ASSERT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(abovePanel, 232); }));
        publish(QString::fromLatin1(area));
        EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(screen, 232); }))
            << run.islandFrame().value_or(QRect()).x();
        EXPECT_TRUE(screen.contains(run.islandFrame().value_or(QRect())));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// KWin hid the tray's popovers with the island. Opened from KDE's tray (a StatusNotifierItem host)
// while another application is active, the actions popover shows with the keyboard and stays; a
// click outside it closes it.
TEST(TrayPopoverUnderKWin, ShowsWithTheKeyboardAndClosesOnAClickOutside)
{
    SKIP_WITHOUT(Program::kwin);
    ManagedRun run(Program::kwin);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    FakeStatusNotifierWatcher tray(run.bus.address());
    ASSERT_TRUE(tray.isRegistered());
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.app.waitFor([&] { return !tray.items.isEmpty(); }));
    OtherWindow other(run, QStringLiteral("Other"), QRect(100, 100, 500, 400));
    ASSERT_TRUE(other.waitUntilShown());
    const QString actions = QStringLiteral("Orrilo");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(other.click());
        ASSERT_TRUE(tray.activate(tray.items.first(), QPoint(1200, 10)));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(actions); }))
            << run.display.describeKeyboardFocus().toStdString();
        EXPECT_TRUE(isViewable(run.display, run.display.visibleWindows(actions).value(0)));
        ASSERT_TRUE(other.click(QPoint(200, 300)));
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// With the tray at the bottom the actions hang above its icon, over the island. A click on the
// Editor card where it covers the island closes the actions and opens the editor, and the pointer
// now rests on the island: the editor takes the keyboard and keeps it (Ctrl+D, typed there, exports
// the screenshot). Without a window manager and under openbox, with trayer's tray.
TEST(EditorCardOverTheIsland, GivesTheEditorTheKeyboard)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer";
    for (const std::optional<Program> program : {std::optional<Program>(), std::optional(Program::openbox)}) {
        SCOPED_TRACE(program ? "under openbox" : "without a window manager");
        DesktopRun run;
        std::unique_ptr<WindowManager> manager;
        if (program) {
            manager = std::make_unique<WindowManager>(run.display, run.environment, *program, run.bus.address());
            ASSERT_TRUE(manager->isRunning()) << manager->describe().toStdString();
        }
        DesktopProgram tray(QStringLiteral("trayer"),
                            {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                             QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                             QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("28")},
                            run.desktopEnvironment());
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        const QString icon = QStringLiteral("Status item icon");
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(icon).size() == 1; }));
        const QString name = QStringLiteral("Screenshot 2026-12-14 at 16.00.00.png");
        const QString path = run.shoot(name);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
        const QRect island = *run.islandFrame();

        // Resting on the icon opens the actions, above it.
        const QString actions = QStringLiteral("Orrilo");
        ASSERT_TRUE(run.pointAt(run.display.visibleFrame(icon)->center()));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(actions); }))
            << run.display.describeKeyboardFocus().toStdString();
        const QRect popover = *run.display.visibleFrame(actions);
        // The Editor card's row: where its blue disc shows.
        QList<int> rows;
        ASSERT_TRUE(run.app.waitFor([&] {
            const QImage pixels = run.grab(popover);
            rows.clear();
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x) {
                    const QColor c = pixels.pixelColor(x, y);
                    if (c.blue() > 200 && c.red() < 90 && c.green() > 100 && c.green() < 170)
                        rows.append(y);
                }
            return rows.size() > 100;
        }));
        const QPoint onCard(island.center().x(), popover.top() + rows.at(rows.size() / 2));
        ASSERT_TRUE(island.contains(onCard) && popover.contains(onCard));

        ASSERT_TRUE(run.pointAt(onCard) && run.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        const QString editor = QStringLiteral("Edit ") + name;
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(editor).size() == 1; }));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(editor); }))
            << run.display.describeKeyboardFocus().toStdString();
        const QString exported = run.environment.home() + QStringLiteral("/Downloads/")
                                 + QFileInfo(name).completeBaseName() + QStringLiteral("-edited.png");
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+d")}));
        EXPECT_TRUE(run.app.waitFor([&] { return QFileInfo(exported).size() > 0; }))
            << run.display.describeKeyboardFocus().toStdString();
        EXPECT_TRUE(run.display.holdsKeyboard(editor)) << run.display.describeKeyboardFocus().toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}

// The install prompt at launch (the bundle does not run from an Applications folder) comes up
// with the keyboard under xfwm4, at every launch.
TEST(InstallPromptUnderXfwm4, TakesTheKeyboardAtEveryLaunch)
{
    SKIP_WITHOUT(Program::xfwm4);
    ManagedRun run(Program::xfwm4);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    run.app.environment.insert(QStringLiteral("ORRILO_TEST_ENABLE_INSTALL_PROMPT"), QStringLiteral("1"));
    const QString prompt = QStringLiteral("Move Orrilo to Applications?");
    for (int launch = 1; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_TRUE(run.launch());
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(prompt).size() == 1; }))
            << run.app.standardError().toStdString();
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(prompt); }))
            << run.display.describeKeyboardFocus().toStdString();
        // Escape answers "Not Now"; the launch goes on.
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        EXPECT_TRUE(run.app.waitFor(
            [&] { return run.app.events(QStringLiteral("install_prompt_deferred")).size() == launch; }));
        ASSERT_TRUE(run.app.waitUntilReady());
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}

// xfwm4 gave the island the editor's layer once an editor had closed: a click on another window
// covered it from then on. The island stays in front of a clicked window however often an editor
// was opened from it and closed; the editor carries the application's icon for the taskbar.
TEST(IslandUnderXfwm4, StaysInFrontAfterAnEditorOpenedAndClosed)
{
    SKIP_WITHOUT(Program::xfwm4);
    ManagedRun run(Program::xfwm4);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 14.00.00.png");
    const QColor shot(0, 128, 128);
    ASSERT_FALSE(run.shoot(name, shot).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    const QRect island = *run.islandFrame();
    OtherWindow other(run, QStringLiteral("Other"),
                      QRect(island.center() - QPoint(500, 350), island.center() + QPoint(40, 40)));
    ASSERT_TRUE(other.waitUntilShown());
    ASSERT_TRUE(other.click());
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(shot); }));

    const QString editor = QStringLiteral("Edit ") + name;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(run.hoverIsland()) << run.display.describeKeyboardFocus().toStdString();
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(editor); }))
            << run.display.describeKeyboardFocus().toStdString();
        if (round == 1) {
            const QString icons = run.display.run(
                QStringLiteral("xprop"),
                {QStringLiteral("-id"), run.display.visibleWindows(editor).value(0), QStringLiteral("_NET_WM_ICON")});
            EXPECT_TRUE(icons.contains(QStringLiteral("Icon (32 x 32)"))) << icons.left(200).toStdString();
            EXPECT_TRUE(icons.contains(QStringLiteral("Icon (128 x 128)")));
        }
        // xfwm4's close key asks the editor to close, as its close button does.
        ASSERT_TRUE(run.closeWithManagersKey(editor)) << run.display.describeKeyboardFocus().toStdString();
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(editor).isEmpty(); }));
        ASSERT_TRUE(other.click());
        EXPECT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(shot); }));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

namespace {

class IslandOnAnotherWorkspace : public testing::TestWithParam<Program>
{};

} // namespace

// spectrwm and herbstluftwm keep a window on the workspace it was first shown on, whatever it asks
// for: a new screenshot brings the island to the workspace the user is on, and the status item's
// window follows within its refresh.
TEST_P(IslandOnAnotherWorkspace, ANewScreenshotShowsItWhereTheUserIs)
{
    SKIP_WITHOUT(GetParam());
    ManagedRun run(GetParam());
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 15.00.00.png")).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(Qt::darkCyan); }));
    const QString island = run.islandWindow();
    const QString item = run.display.visibleWindows(QStringLiteral("Status item")).value(0);
    ASSERT_FALSE(item.isEmpty());

    const struct
    {
        int desktop;
        QColor color;
    } visits[] = {{1, QColor(30, 90, 200)}, {2, QColor(200, 120, 20)}, {0, QColor(120, 30, 160)}};
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.desktop);
        ASSERT_TRUE(run.showDesktop(visit.desktop));
        // The manager has hidden what it keeps on the workspace left.
        ASSERT_TRUE(run.app.waitFor([&] { return !isViewable(run.display, island); }));
        ASSERT_FALSE(
            run.shoot(QStringLiteral("Screenshot 2026-12-14 at 15.00.0%1.png").arg(visit.desktop + 1), visit.color)
                .isEmpty());
        EXPECT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(visit.color); }));
        EXPECT_EQ(run.desktopOf(island), visit.desktop);
        EXPECT_TRUE(run.app.waitFor([&] { return isViewable(run.display, item); }));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// herbstluftwm minimizes a window on request (here the pager's, as xdotool asks): a new screenshot
// shows the island again.
TEST(IslandUnderHerbstluftwm, ANewScreenshotShowsAMinimizedIslandAgain)
{
    SKIP_WITHOUT(Program::herbstluftwm);
    ManagedRun run(Program::herbstluftwm);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 17.00.00.png")).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(Qt::darkCyan); }));
    const QString island = run.islandWindow();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(run.xdotool({QStringLiteral("windowminimize"), island}));
        ASSERT_TRUE(run.app.waitFor([&] { return !isViewable(run.display, island); }));
        const QColor color = round == 1 ? QColor(30, 90, 200) : QColor(200, 120, 20);
        ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 17.00.0%1.png").arg(round), color).isEmpty());
        EXPECT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(color); }));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, IslandOnAnotherWorkspace,
                         testing::Values(Program::spectrwm, Program::herbstluftwm), testName);

// bspwm tiled the island and the status item's window like application windows: the island filled
// half the screen, the user's window shrank at every screenshot, and the item could not be reached.
// Both float at their own size and place, and the user's window keeps its tile.
TEST(PanelsUnderBspwm, FloatAtTheirOwnSizeAndPlace)
{
    SKIP_WITHOUT(Program::bspwm);
    ManagedRun run(Program::bspwm);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    OtherWindow other(run, QStringLiteral("Other"), QRect(100, 100, 400, 300));
    ASSERT_TRUE(other.waitUntilShown());
    ASSERT_TRUE(run.app.waitFor([&] { return other.frame().width() > 1000; }));
    const QRect tile = other.frame();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString itemTitle = QStringLiteral("Status item");
    ASSERT_TRUE(run.shownFrame(itemTitle));
    const QRect screen(0, 0, 1280, 800);
    const QRect area = run.workArea().value_or(screen);

    for (int shot = 0; shot < 2; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 16.00.0%1.png").arg(shot)).isEmpty());
        EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(area, 232); }))
            << text(run.islandFrame().value_or(QRect()));
        EXPECT_TRUE(run.app.waitFor([&] { return run.showsIslandAbove(Qt::darkCyan); }));
        EXPECT_EQ(other.frame(), tile) << text(other.frame());
    }
    const std::optional<QRect> item = run.shownFrame(itemTitle);
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, QRect(area.right() - 6 - 16, area.top() + 6, 17, 22)) << text(*item);

    // The pointer resting on the item opens the action popover under it, at its own size.
    ASSERT_TRUE(run.pointAt(item->center()));
    const QString actions = QStringLiteral("Orrilo");
    const std::optional<QRect> popover = run.shownFrame(actions);
    ASSERT_TRUE(popover);
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    run.grab(QRect(700, 0, 580, 800)).save(QStringLiteral(ORRILO_RENDER_DIR "/panels-under-bspwm.png"));
    EXPECT_LT(popover->width(), 600) << text(*popover);
    EXPECT_GE(popover->top(), item->bottom()) << text(*popover);
    EXPECT_LE(popover->top(), item->bottom() + 20) << text(*popover);
    EXPECT_EQ(other.frame(), tile) << text(other.frame());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// herbstluftwm places a floating window where it finds room, top left on an empty screen: the
// action popover still hangs under the status item's window, its arrow at the item.
TEST(TrayPopoverUnderHerbstluftwm, HangsUnderTheItemWindow)
{
    SKIP_WITHOUT(Program::herbstluftwm);
    ManagedRun run(Program::herbstluftwm);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString itemTitle = QStringLiteral("Status item");
    const QString actions = QStringLiteral("Orrilo");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::optional<QRect> item = run.shownFrame(itemTitle);
        ASSERT_TRUE(item);
        // The pointer comes to rest on the item, which opens the popover.
        ASSERT_TRUE(run.pointAt(QPoint(400, 400)) && run.pointAt(item->center()));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).size() == 1; }));
        std::optional<QRect> popover;
        EXPECT_TRUE(run.app.waitFor([&] {
            popover = run.display.visibleFrame(actions);
            return popover && popover->top() >= item->bottom() && popover->top() <= item->bottom() + 20;
        })) << text(popover.value_or(QRect()))
            << " under " << text(*item);
        ASSERT_TRUE(popover);
        EXPECT_GE(popover->right(), item->center().x());
        EXPECT_LE(popover->left(), item->center().x());
        QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
        run.grab(QRect(880, 0, 400, 420)).save(QStringLiteral(ORRILO_RENDER_DIR "/popover-under-herbstluftwm.png"));
        // Escape closes it, once it holds the keyboard.
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(actions); }))
            << run.display.describeKeyboardFocus().toStdString();
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Under a bare GNOME-family manager a click on the empty desktop moves no keyboard focus, and a
// pointer polled every 30 ms missed a click shorter than that: the action popover stayed open. A
// click of no length at all closes it.
TEST(TrayPopoverUnderMutter, AShortClickOnTheDesktopClosesIt)
{
    SKIP_WITHOUT(Program::mutter);
    ManagedRun run(Program::mutter);
    ASSERT_TRUE(run.isRunning()) << run.manager->describe().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString itemTitle = QStringLiteral("Status item");
    const QString actions = QStringLiteral("Orrilo");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::optional<QRect> item = run.shownFrame(itemTitle);
        ASSERT_TRUE(item);
        ASSERT_TRUE(run.pointAt(QPoint(400, 400)) && run.pointAt(item->center()));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(actions); }))
            << run.display.describeKeyboardFocus().toStdString();
        // xdotool's click releases the button the moment it presses it.
        ASSERT_TRUE(run.pointAt(QPoint(300, 300 + 40 * round))
                    && run.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(actions).isEmpty(); }));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
