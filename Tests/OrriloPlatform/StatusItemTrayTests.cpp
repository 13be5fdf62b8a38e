/*
 * Runs a StatusItem against a real X session, with trayer as the XEmbed tray host. With no tray
 * the item uses its own window. Once the tray appears it moves into a tray icon window. An xdotool
 * click on that icon must emit clicked, and when the host stops the item returns to its own
 * window. The test calls show() again after each change in tray availability before checking
 * presentation().
 */
#include "OrriloPlatform/Windows/StatusItem.h"
#include "OrriloPlatform/Windows/TrayIconWindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An XEmbed tray host at the bottom-right of the display, ended with the test.
class TrayHost
{
public:
    // Returns false when trayer is not on PATH or has not started within 5 s; the caller asserts
    // on it.
    bool start()
    {
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            return false;
        m_process.start(trayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                 QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                 QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                                 QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32"),
                                 QStringLiteral("--transparent"), QStringLiteral("false"), QStringLiteral("--tint"),
                                 QStringLiteral("0x404040")});
        return m_process.waitForStarted(5000);
    }
    // Asks trayer to quit, then kills it if it has not exited within 3 s. The destructor calls
    // this, so a failed assertion still ends the host.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    ~TrayHost() { stop(); }

private:
    QProcess m_process;
};

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

} // namespace

TEST(StatusItemTray, UsesItsOwnWindowWithoutATrayAndTheTrayOnceOneIsThere)
{
    if (!onX11())
        GTEST_SKIP() << "needs the test session's X display";
    // The fallback to the item's own window can only be seen if no tray is present when the test
    // starts.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "another tray host is running";
    StatusItem item;
    item.setLength(22);
    item.show();
    EXPECT_EQ(item.presentation(), StatusItem::Presentation::itemWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isVisible(); }, 3000));

    TrayHost host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    // Once the tray is there, itemWindow() returns the tray icon window itself.
    item.show();
    EXPECT_EQ(item.presentation(), StatusItem::Presentation::trayIcon);
    EXPECT_NE(item.trayIconWindow(), nullptr);
    EXPECT_EQ(item.itemWindow(), item.trayIconWindow());
    // Embedded in the tray at the bottom of the screen (until then the rectangle is at the pointer).
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isVisible() && item.buttonScreenRect().top() > 700; }, 5000))
        << item.buttonScreenRect().top();

    // A click on the icon in the tray reaches the item.
    QSignalSpy clicks(&item, &StatusItem::clicked);
    const QPoint centre = item.buttonScreenRect().center();
    // The click goes through the X server at the icon's screen centre, not through Qt's test
    // events, so it covers the real embedded window.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 1; }, 3000)) << centre.x() << "," << centre.y();

    // The tray goes away: the item comes back in its own window.
    host.stop();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    // Without a tray, show() falls back to the item's own window again.
    item.show();
    EXPECT_EQ(item.presentation(), StatusItem::Presentation::itemWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.isVisible(); }, 3000));
}
