#include "BusyLoop.h"
#include "DesktopRun.h"
#include "DesktopSessionRun.h"
#include "KeyWitness.h"
#include "WindowManager.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Who holds the keyboard after each thing that may move it, on the real bundle: the island, the
// editor and the preview opened from it, the tray's popover, and another program the user clicked.
// Keys are pressed only once the window that must take them holds the keyboard; where a key acted
// is read from what it did (a screenshot in the Trash) and from another program's window that counts
// the keys it was given.

namespace {

using Program = WindowManager::Program;

struct Setting
{
    const char* name;
    std::optional<Program> manager;
    // One busy loop per processor beside the application.
    bool busy;
};

std::string settingName(const testing::TestParamInfo<Setting>& info) { return info.param.name; }

// The real bundle on a display of its own, under the setting's window manager (or none), beside a
// window of another program that counts the keys it gets.
struct KeyboardRun : DesktopRun
{
    std::unique_ptr<WindowManager> manager;
    std::vector<std::unique_ptr<BusyLoop>> load;
    std::unique_ptr<KeyWitness> witness;

    explicit KeyboardRun(const Setting& setting)
    {
        if (setting.manager)
            manager = std::make_unique<WindowManager>(display, environment, *setting.manager, bus.address());
        if (setting.busy)
            if (const std::optional<QList<int>> processors = BusyLoop::processors(QThread::idealThreadCount()))
                for (const int processor : *processors)
                    load.push_back(std::make_unique<BusyLoop>(processor));
    }

    ::testing::AssertionResult begin()
    {
        if (manager && !manager->isRunning())
            return ::testing::AssertionFailure() << manager->describe().toStdString();
        if (!start())
            return ::testing::AssertionFailure() << app.standardError().toStdString();
        // Top left, away from the island in the bottom-right corner and from the preview's middle.
        witness = std::make_unique<KeyWitness>(display, desktopEnvironment(), QRect(20, 20, 300, 200));
        if (!witness->waitUntilShown())
            return ::testing::AssertionFailure() << "the other program's window never showed";
        return ::testing::AssertionSuccess();
    }

    // The pointer comes to rest on the island from elsewhere; whether the island then holds the keyboard.
    bool hoverIsland()
    {
        return DesktopRun::hoverIsland(manager && manager->keyboardFollowsPointer(), QPoint(150, 150));
    }

    // For a failure's message: who holds the keyboard, and what the window manager is doing.
    std::string describe() const
    {
        QString text = display.describeKeyboardFocus();
        if (manager)
            text += QLatin1Char('\n') + manager->describe();
        return text.toStdString();
    }

    bool trashed(const QString& path)
    {
        return app.waitFor([&] { return !QFileInfo::exists(path); });
    }
};

class KeyboardTable : public testing::TestWithParam<Setting>
{};

struct Row
{
    const char* name;
    // Whether the row needs a window manager: without one a click hands no program the keyboard,
    // and no key closes a window.
    bool needsManager;
    // The island's duration mode: "timed" (a delay of 2 s) or "neverHide".
    const char* durationMode;
    std::function<void(KeyboardRun&)> body;
};

// Ctrl+E on the island opens an editor that holds the keyboard, also without a window manager
// (where the island's own request used to keep it), and the keys typed there are the editor's.
void editorFromTheIsland(KeyboardRun& run)
{
    const QString name = QStringLiteral("Screenshot 2026-12-16 at 09.00.00.png");
    ASSERT_FALSE(run.shoot(name).isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    if (run.manager)
        ASSERT_TRUE(run.witness->click());
    ASSERT_TRUE(run.hoverIsland()) << run.display.describeKeyboardFocus().toStdString();
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
    const QString editor = QStringLiteral("Edit ") + name;
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(editor); }))
        << run.display.describeKeyboardFocus().toStdString();
    // Past the moment a request of the island's could still be answered or followed.
    QTest::qWait(1500);
    EXPECT_TRUE(run.display.holdsKeyboard(editor)) << run.display.describeKeyboardFocus().toStdString();
    EXPECT_EQ(run.witness->keyPresses(), 0);
}

// Ctrl+E on the island under a pointer at rest opens an editor that holds the keyboard, every time;
// closing it (the manager's close key) with the pointer still resting there hands the keyboard back
// to the island, whose keys act on its selection, not on the program that had the keyboard before.
void editorOpenedAndClosedOverTheIsland(KeyboardRun& run)
{
    const QString name = QStringLiteral("Screenshot 2026-12-16 at 10.00.00.png");
    const QString shot = run.shoot(name);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    ASSERT_TRUE(run.witness->click());
    const QString editor = QStringLiteral("Edit ") + name;
    ASSERT_TRUE(run.hoverIsland()) << run.display.describeKeyboardFocus().toStdString();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(editor); }))
            << run.display.describeKeyboardFocus().toStdString();
        ASSERT_TRUE(run.closeWithManagersKey(editor)) << run.describe();
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(editor).isEmpty(); })) << run.describe();
        // The pointer never moved: the island takes the keyboard back all the same.
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(DesktopRun::island); }))
            << run.display.describeKeyboardFocus().toStdString();
    }
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
    EXPECT_TRUE(run.trashed(shot));
    EXPECT_EQ(run.witness->keyPresses(), 0);
}

// In the timed mode the preview opened from the keyboard keeps the island up however long it shows;
// closing it gives the keyboard back to the island, which then hides after its full delay.
void previewKeepsTheIslandUp(KeyboardRun& run)
{
    const QString name = QStringLiteral("Screenshot 2026-12-16 at 11.00.00.png");
    const QString shot = run.shoot(name);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    ASSERT_TRUE(run.hoverIsland()) << run.display.describeKeyboardFocus().toStdString();
    // The pointer leaves; the keyboard stays with the island and its delay starts.
    ASSERT_TRUE(run.pointAt(QPoint(640, 700)));
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(name); }))
        << run.display.describeKeyboardFocus().toStdString();
    // Longer than the island's delay.
    QTest::qWait(4000);
    EXPECT_EQ(run.display.visibleWindows(DesktopRun::island).size(), 1);
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(name).isEmpty(); }));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(DesktopRun::island); }))
        << run.display.describeKeyboardFocus().toStdString();
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
    EXPECT_TRUE(run.trashed(shot));
    EXPECT_EQ(run.witness->keyPresses(), 0);
    // Nothing keeps it up any more.
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(DesktopRun::island).isEmpty(); }, 20000));
}

// After an edit, a new screenshot, and a click on another program as soon as the island shows it:
// the other program holds the keyboard and keeps it, and the island's keys act there, not on the
// screenshot.
void clickOnAnotherProgramWins(KeyboardRun& run)
{
    const QString first = QStringLiteral("Screenshot 2026-12-16 at 12.00.00.png");
    const QString firstShot = run.shoot(first);
    ASSERT_FALSE(firstShot.isEmpty());
    ASSERT_TRUE(run.app.waitFor([&] { return !run.islandWindow().isEmpty(); }));
    ASSERT_TRUE(run.hoverIsland()) << run.display.describeKeyboardFocus().toStdString();
    const QString editor = QStringLiteral("Edit ") + first;
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(editor); }))
        << run.display.describeKeyboardFocus().toStdString();
    ASSERT_TRUE(run.closeWithManagersKey(editor)) << run.describe();
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(editor).isEmpty(); })) << run.describe();

    const QColor second(200, 120, 30);
    const QString secondShot = run.shoot(QStringLiteral("Screenshot 2026-12-16 at 12.00.01.png"), second);
    ASSERT_FALSE(secondShot.isEmpty());
    // The click comes after the island has shown it: a click before would be undone by the island
    // taking the keyboard for the new screenshot, as it should.
    ASSERT_TRUE(run.islandPreviewShows(second));
    ASSERT_TRUE(run.witness->click()) << run.display.describeKeyboardFocus().toStdString();
    // Past the moment a request of the island's could still be answered or followed.
    QTest::qWait(2500);
    EXPECT_TRUE(run.witness->holdsKeyboard()) << run.display.describeKeyboardFocus().toStdString();
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.witness->keyPresses() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(firstShot));
    EXPECT_TRUE(QFileInfo::exists(secondShot));
}

const Row rows[] = {
    {"the editor opened from the island", false, "neverHide", editorFromTheIsland},
    {"an editor opened and closed over the island", true, "neverHide", editorOpenedAndClosedOverTheIsland},
    {"the preview keeps the island up", false, "timed", previewKeepsTheIslandUp},
    {"a click on another program wins", true, "neverHide", clickOnAnotherProgramWins},
};

} // namespace

TEST_P(KeyboardTable, EachSituationGivesTheKeyboardToItsHolder)
{
    const Setting setting = GetParam();
    if (setting.manager && !WindowManager::isInstalled(*setting.manager))
        GTEST_SKIP() << "needs " << WindowManager::programName(*setting.manager).toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xev")).isEmpty())
        GTEST_SKIP() << "needs xev";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsManager && !setting.manager)
            continue;
        KeyboardRun run(setting);
        run.suite.set(QStringLiteral("settings.islandDurationMode"), QString::fromLatin1(row.durationMode));
        run.suite.set(QStringLiteral("settings.islandDurationSeconds"), 2.0);
        ASSERT_TRUE(run.begin());
        row.body(run);
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KeyboardTable,
    testing::Values(Setting{"no_manager", std::nullopt, false}, Setting{"openbox", Program::openbox, false},
                    Setting{"xfwm4", Program::xfwm4, false}, Setting{"no_manager_busy", std::nullopt, true},
                    Setting{"openbox_busy", Program::openbox, true}, Setting{"xfwm4_busy", Program::xfwm4, true}),
    settingName);

namespace {

class TrayPopoverKeyboard : public testing::TestWithParam<DesktopSession::Desktop>
{};

enum class Opening { rest, click };

} // namespace

// The tray's action popover holds the keyboard at every open, however it opened: by the pointer
// resting on the icon (where the tray lets the icon see the pointer: GNOME Flashback's XEmbed tray)
// or by a click (every tray, MATE's StatusNotifierItems and Cinnamon's tray among them), while
// another program held the keyboard before. Escape then closes it, and the other program got no key.
TEST_P(TrayPopoverKeyboard, EveryOpenGivesThePopoverTheKeyboard)
{
    const DesktopSession::Desktop desktop = GetParam();
    const QStringList missing = DesktopSession::missingPrograms(desktop);
    if (!missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.join(QStringLiteral(", ")).toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xev")).isEmpty())
        GTEST_SKIP() << "needs xev";
    DesktopSessionRun run(desktop);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    ASSERT_TRUE(run.startApp());
    std::optional<QRect> icon;
    ASSERT_TRUE(run.app.waitFor([&] { return (icon = run.trayIcon()).has_value(); }, 20000))
        << run.session.describe().toStdString();
    KeyWitness witness(run.display, run.session.environment(), QRect(200, 200, 300, 200));
    ASSERT_TRUE(witness.waitUntilShown());
    const QString popover = QStringLiteral("Orrilo");

    QList<Opening> openings{Opening::click};
    if (DesktopSession::trayIconSeesThePointer(desktop))
        openings.append(Opening::rest);
    for (const Opening opening : openings) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(testing::Message() << (opening == Opening::rest ? "rest" : "click") << " " << round);
            ASSERT_TRUE(witness.click()) << run.display.describeKeyboardFocus().toStdString() << " among "
                                         << run.display.visibleWindows(witness.title()).join(' ').toStdString();
            // Where the icon is now: a panel moves its icons as others arrive.
            ASSERT_TRUE(run.app.waitFor([&] { return (icon = run.trayIcon()).has_value(); }));
            QStringList arguments{QStringLiteral("mousemove"), QString::number(icon->center().x()),
                                  QString::number(icon->center().y())};
            if (opening == Opening::click)
                arguments << QStringLiteral("click") << QStringLiteral("1");
            ASSERT_TRUE(run.xdotool(arguments));
            ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(popover).size() == 1; }))
                << "icon at " << icon->x() << "," << icon->y() << " " << icon->width() << "x" << icon->height()
                << ", pointer over "
                << run.display.run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}).toStdString();
            ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(popover); }))
                << run.display.describeKeyboardFocus().toStdString();
            ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(popover).isEmpty(); }));
            EXPECT_EQ(witness.keyPresses(), 0);
        }
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, TrayPopoverKeyboard,
                         testing::Values(DesktopSession::Desktop::mate, DesktopSession::Desktop::flashback,
                                         DesktopSession::Desktop::cinnamon),
                         [](const testing::TestParamInfo<DesktopSession::Desktop>& info) {
                             return DesktopSession::name(info.param).toStdString();
                         });
