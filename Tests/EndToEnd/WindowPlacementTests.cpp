#include "DesktopRun.h"
#include "WindowManager.h"
#include "XSettingsDaemon.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

// Where the editor and the onboarding open: inside the screen at 200 % on a 1080p monitor, and on
// the island's monitor where there are two. Each test on an X server and a session bus of its own.

namespace {

using Program = WindowManager::Program;

// The ways a desktop asks applications for 200 %.
enum class Scale {
    // Xft.dpi 192 in the X resources, as desktops and ~/.Xresources set it.
    xftDpi,
    // Qt's own variable.
    qtScaleFactor,
    // Xft/DPI 192 from the desktop's XSETTINGS manager.
    xsettings,
};

std::string scaleName(Scale scale)
{
    switch (scale) {
    case Scale::xftDpi:
        return "Xft_dpi";
    case Scale::qtScaleFactor:
        return "QT_SCALE_FACTOR";
    case Scale::xsettings:
        return "XSETTINGS";
    }
    return {};
}

// The real bundle on a display of its own, under a window manager when one is given, past the
// onboarding unless told otherwise.
struct PlacementRun : DesktopRun
{
    std::unique_ptr<WindowManager> manager;
    std::unique_ptr<XSettingsDaemon> xsettings;
    QTemporaryDir resources;

    explicit PlacementRun(std::optional<Program> program, QSize screen = QSize(1920, 1080)) : DesktopRun(screen)
    {
        startManager(program);
    }
    PlacementRun(std::optional<Program> program, const QList<QSize>& monitors) : DesktopRun(monitors)
    {
        startManager(program);
    }

    bool managerRuns() const { return !manager || manager->isRunning(); }
    QString describeManager() const { return manager ? manager->describe() : QStringLiteral("no window manager"); }

    // Before the start: the desktop asks for twice the scale.
    bool doubleTheScale(Scale scale)
    {
        switch (scale) {
        case Scale::xftDpi: {
            const QString file = writeFile(resources.filePath(QStringLiteral("Xresources")), "Xft.dpi: 192\n");
            int exitCode = -1;
            display.run(QStringLiteral("xrdb"), {QStringLiteral("-merge"), file}, &exitCode);
            return exitCode == 0;
        }
        case Scale::qtScaleFactor:
            app.environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
            return true;
        case Scale::xsettings:
            xsettings = std::make_unique<XSettingsDaemon>(display.environment());
            // 192 dots per inch, in 1024ths.
            return XSettingsDaemon::isInstalled() && xsettings->configure(QStringLiteral("Xft/DPI 196608"))
                   && xsettings->start();
        }
        return false;
    }

    // The area a window may take: the work area the manager announces, else the monitor.
    QRect areaOf(const QRect& monitor) const
    {
        const std::optional<QRect> area = workArea();
        return area ? area->intersected(monitor) : monitor;
    }

    // A new screenshot; the pointer comes to rest on the island, which takes the keyboard; Ctrl+E
    // opens the editor, which shows. The editor's window; empty when a step failed.
    QString openEditorFromTheIsland(const QString& name)
    {
        if (shoot(name).isEmpty() || !app.waitFor([&] { return !islandWindow().isEmpty(); }))
            return {};
        if (!hoverIsland(manager && manager->keyboardFollowsPointer()))
            return {};
        if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}))
            return {};
        QString editor;
        app.waitFor([&] { return !(editor = display.visibleWindow(QStringLiteral("Edit ") + name)).isEmpty(); });
        return editor;
    }

    // The smallest size the window asks its manager to allow (WM_NORMAL_HINTS).
    std::optional<QSize> minimumSize(const QString& window) const
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("program specified minimum size: (\\d+) by (\\d+)"))
                .match(display.run(QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")}));
        return match.hasMatch() ? std::optional<QSize>(QSize(match.captured(1).toInt(), match.captured(2).toInt()))
                                : std::nullopt;
    }

    std::string where(const QString& window) const
    {
        const QRect frame = display.decoratedFrame(window).value_or(QRect());
        const QRect area = workArea().value_or(QRect());
        return QStringLiteral("window %1,%2 %3x%4 in the area %5,%6 %7x%8; ")
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(area.x())
                   .arg(area.y())
                   .arg(area.width())
                   .arg(area.height())
                   .toStdString()
               + display.describeKeyboardFocus().toStdString() + "; "
               + display
                     .run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS"),
                                                    QStringLiteral("_NET_WM_STATE")})
                     .simplified()
                     .toStdString();
    }

private:
    void startManager(std::optional<Program> program)
    {
        if (program)
            manager = std::make_unique<WindowManager>(display, environment, *program, bus.address());
    }
};

bool installed(std::optional<Program> program) { return !program || WindowManager::isInstalled(*program); }

class EditorAtTwiceTheScale : public testing::TestWithParam<std::tuple<Program, Scale>>
{};

std::string editorCaseName(const testing::TestParamInfo<std::tuple<Program, Scale>>& info)
{
    return WindowManager::programName(std::get<0>(info.param)).toStdString() + "_" + scaleName(std::get<1>(info.param));
}

} // namespace

// At 200 % a 1920x1080 monitor has 960x540 points: the editor (1080x760 points where there is room)
// opens with its title bar and its whole frame inside the work area, takes the keyboard, and asks
// for no minimum larger than the area. The onboarding window of the first launch, 760x560 points,
// also opens inside the area.
TEST_P(EditorAtTwiceTheScale, OpensInsideTheScreenWithTheKeyboard)
{
    const auto [program, scale] = GetParam();
    if (!installed(program) || (scale == Scale::xsettings && !XSettingsDaemon::isInstalled()))
        GTEST_SKIP() << "needs " << WindowManager::programName(program).toStdString() << " and xsettingsd";
    PlacementRun run(program);
    ASSERT_TRUE(run.managerRuns()) << run.describeManager().toStdString();
    ASSERT_TRUE(run.doubleTheScale(scale));
    run.suite.set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), false);
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QRect area = run.areaOf(QRect(0, 0, 1920, 1080));

    const QString welcome = QStringLiteral("Welcome to Orrilo");
    QString onboarding;
    ASSERT_TRUE(run.app.waitFor([&] { return !(onboarding = run.display.visibleWindow(welcome)).isEmpty(); }));
    // Drawn at twice the scale: more than its 760 points wide.
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.frame(onboarding).value_or(QRect()).width() > 1000; }))
        << run.where(onboarding);
    EXPECT_TRUE(run.app.waitFor([&] {
        return area.contains(run.display.decoratedFrame(onboarding).value_or(QRect()));
    })) << run.where(onboarding);

    const QString name = QStringLiteral("Screenshot 2026-12-14 at 12.00.00.png");
    const QString editor = run.openEditorFromTheIsland(name);
    ASSERT_FALSE(editor.isEmpty()) << run.where(run.islandWindow()) << run.app.standardError().toStdString();
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(QStringLiteral("Edit ") + name); }))
        << run.where(editor);
    EXPECT_TRUE(run.app.waitFor([&] {
        const std::optional<QRect> frame = run.display.decoratedFrame(editor);
        return frame && area.contains(*frame) && frame->width() > 1600;
    })) << run.where(editor);
    const std::optional<QSize> minimum = run.minimumSize(editor);
    ASSERT_TRUE(minimum);
    EXPECT_LE(minimum->width(), area.width());
    EXPECT_LE(minimum->height(), area.height());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, EditorAtTwiceTheScale,
                         testing::Values(std::tuple(Program::openbox, Scale::xftDpi),
                                         std::tuple(Program::openbox, Scale::qtScaleFactor),
                                         std::tuple(Program::openbox, Scale::xsettings),
                                         std::tuple(Program::jwm, Scale::xftDpi)),
                         editorCaseName);

// jwm's focus follows the pointer: the first editor after each launch, opened with Ctrl+E over the
// island at 200 %, holds the keyboard.
TEST(EditorAtTwiceTheScaleUnderJwm, TheFirstEditorOfEachLaunchHoldsTheKeyboard)
{
    if (!WindowManager::isInstalled(Program::jwm))
        GTEST_SKIP() << "needs jwm";
    PlacementRun run(Program::jwm);
    ASSERT_TRUE(run.managerRuns()) << run.describeManager().toStdString();
    ASSERT_TRUE(run.doubleTheScale(Scale::xftDpi));
    for (int launch = 1; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        const QString name = QStringLiteral("Screenshot 2026-12-14 at 13.00.0%1.png").arg(launch);
        const QString editor = run.openEditorFromTheIsland(name);
        ASSERT_FALSE(editor.isEmpty()) << run.app.standardError().toStdString();
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(QStringLiteral("Edit ") + name); }))
            << run.where(editor);
        ASSERT_EQ(run.app.stop(SIGTERM), 0);
    }
}

namespace {

class EditorOnTwoMonitors : public testing::TestWithParam<std::optional<Program>>
{};

std::string monitorsCaseName(const testing::TestParamInfo<std::optional<Program>>& info)
{
    return info.param ? WindowManager::programName(*info.param).toStdString() : std::string("no_window_manager");
}

} // namespace

// The island shows on the second monitor, where the pointer is: the editor opened from it centres
// on that monitor, not on the first (the primary one).
TEST_P(EditorOnTwoMonitors, OpensCentredOnTheIslandsMonitor)
{
    if (!PrivateDisplay::canRunXorg())
        GTEST_SKIP() << "needs Xorg with its dummy video driver, run by the superuser";
    if (!installed(GetParam()))
        GTEST_SKIP() << "needs the window manager";
    PlacementRun run(GetParam(), {QSize(1280, 800), QSize(1280, 800)});
    ASSERT_FALSE(run.display.name().isEmpty()) << run.display.failure().toStdString();
    ASSERT_TRUE(run.managerRuns()) << run.describeManager().toStdString();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const std::optional<QRect> right = run.display.monitor(PrivateDisplay::outputName(1));
    ASSERT_TRUE(right);

    ASSERT_TRUE(run.pointAt(right->center()));
    const QString editor = run.openEditorFromTheIsland(QStringLiteral("Screenshot 2026-12-14 at 14.00.00.png"));
    ASSERT_FALSE(editor.isEmpty()) << run.app.standardError().toStdString();
    ASSERT_TRUE(right->contains(*run.islandFrame()));
    const QRect area = run.areaOf(*right);
    EXPECT_TRUE(run.app.waitFor([&] {
        const std::optional<QRect> frame = run.display.decoratedFrame(editor);
        return frame && area.contains(*frame) && std::abs(frame->center().x() - area.center().x()) <= 8;
    })) << run.where(editor);
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.keyboardFocus() == editor; })) << run.where(editor);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, EditorOnTwoMonitors,
                         testing::Values(std::optional<Program>(), std::optional<Program>(Program::openbox)),
                         monitorsCaseName);
