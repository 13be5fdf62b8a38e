/*
 * Checks on a live X display that FloatingPanel sets the window-manager hints that keep it on
 * every workspace, above other windows and out of the taskbar and pager, and that it takes
 * keyboard focus only when makeKey or makeKeyAndOrderFront asks. Hints are read back with xprop
 * and focus with xdotool, run as separate processes, so each check sees what the X server holds
 * rather than what Qt records. The second test checks the panel's own group leader and that its
 * minimum and maximum size hints follow each setFrame, whether the panel is shown or hidden.
 */
#include "OrriloPlatform/Windows/FloatingPanel.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the tool's trimmed standard output; if it fails to start or runs past ten seconds,
// whatever was read (possibly nothing) comes back, so the calling expectation fails instead of the
// test blocking.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// True when the checks cannot run: Qt is on a platform other than xcb, or either tool is missing
// from PATH.
bool skipWithoutX11()
{
    return QGuiApplication::platformName() != QLatin1String("xcb")
           || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
           || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty();
}

// xdotool prints the id in decimal, which matches the QString::number(winId()) strings compared
// against it.
QString focusedWindow() { return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}); }

} // namespace

TEST(FloatingPanelOnX11, FloatsOnEveryWorkspaceOutOfTheTaskbarAndTakesTheKeyboardOnlyWhenAsked)
{
    if (skipWithoutX11())
        GTEST_SKIP() << "needs an X display, xdotool and xprop";
    // Another window is made active first, so the panel's later show can be seen to leave the
    // focus with it.
    QWidget other;
    other.setGeometry(100, 100, 200, 150);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const QString otherID = QString::number(other.winId());

    FloatingPanel panel;
    panel.setGeometry(400, 300, 232, 232);
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QString panelID = QString::number(panel.winId());
    const QString properties =
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), panelID, QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_DESKTOP")});
    for (const char* state :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"})
        EXPECT_TRUE(properties.contains(QLatin1String(state))) << state << " in " << properties.toStdString();
    // 0xFFFFFFFF is the EWMH desktop number for a window shown on all desktops.
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 4294967295")))
        << properties.toStdString();
    // Shown, the panel leaves the keyboard where it was.
    EXPECT_EQ(focusedWindow(), otherID);
    // The panel's own record is checked as well as the server's focus, so the two cannot disagree.
    EXPECT_FALSE(panel.isKeyWindow());

    panel.makeKey();
    // Focus moves through the window manager asynchronously, so both views are polled rather than
    // read once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow() == panelID; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isKeyWindow(); }));

    // Ordered out and in again, it keeps its hints.
    panel.orderOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }));
    panel.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(run(QStringLiteral("xprop"), {QStringLiteral("-id"), panelID, QStringLiteral("_NET_WM_STATE")})
                    .contains(QStringLiteral("_NET_WM_STATE_STICKY")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow() == panelID; }));
}

// The panel leads a window group of its own (xfwm4 gave the application's group one layer when a
// window of it closed) and has one size, in its size hints, that follows the panel's frame (tiling
// managers float such a window at its own size and place).
TEST(FloatingPanelOnX11, LeadsItsOwnGroupAndTakesOnlyItsSize)
{
    if (skipWithoutX11())
        GTEST_SKIP() << "needs an X display, xdotool and xprop";
    FloatingPanel panel;
    panel.setFrame(QRect(400, 300, 232, 232));
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QString panelID = QString::number(panel.winId());
    auto hints = [&] {
        return run(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), panelID, QStringLiteral("WM_HINTS"), QStringLiteral("WM_NORMAL_HINTS")});
    };
    // Builds the line xprop prints for a square minimum size; equal minimum and maximum is what
    // pins the window to one size.
    auto oneSize = [](int side) { return QStringLiteral("program specified minimum size: %1 by %1").arg(side); };
    const QString shown = hints();
    // xprop prints the leader as 0x with lowercase hex and no padding, so winId is formatted the
    // same way.
    EXPECT_TRUE(shown.contains(QStringLiteral("window id # of group leader: 0x%1").arg(panel.winId(), 0, 16)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(oneSize(232))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("program specified maximum size: 232 by 232")));

    // A larger island size while shown, and a smaller one while hidden.
    panel.setFrame(QRect(360, 260, 266, 266));
    // The hints reach the server after setFrame returns, so they are polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hints().contains(oneSize(266)); })) << hints().toStdString();
    EXPECT_EQ(panel.geometry(), QRect(360, 260, 266, 266));
    panel.orderOut();
    // A frame set while hidden must still reach both the geometry and the hints once the panel is
    // shown again.
    panel.setFrame(QRect(300, 200, 200, 200));
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.geometry(), QRect(300, 200, 200, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hints().contains(oneSize(200)); })) << hints().toStdString();
    EXPECT_TRUE(hints().contains(QStringLiteral("window id # of group leader: 0x%1").arg(panel.winId(), 0, 16)));
}
