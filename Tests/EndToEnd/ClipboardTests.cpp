// The clipboard of the real bundle among the desktop's own programs: pcmanfm as the target of a
// drag out of the island, xfsettingsd as the clipboard manager that keeps a copy once Orrilo has
// quit. Each test on an X server and a session bus of its own.
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "DesktopProgram.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OtherXClient.h"
#include "PrivateDisplay.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString island = QStringLiteral("Island");

QString uri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

// The real bundle on a display and a bus of the test's own, its island never hiding.
struct ClipboardRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};

    ClipboardRun()
    {
        QDir().mkpath(folder);
        UserDefaults::suite(QStringLiteral("orrilo.e2e"))
            ->set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    }

    // The environment of the desktop's programs: the test's home, display and bus.
    QProcessEnvironment desktopEnvironment() const
    {
        QProcessEnvironment variables = display.environment(app.environment);
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // Nothing of the desktop's services beyond what the test starts: no accessibility bus, no
        // virtual file systems.
        variables.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        variables.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        return variables;
    }

    bool start()
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return false;
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start();
        return app.waitUntilReady();
    }

    // A new screenshot, once the island shows it.
    QString shoot(const QString& name, QColor color)
    {
        const QString path = writeFile(folder + QLatin1Char('/') + name, solidPng(color));
        const bool shown = app.waitFor([&] {
            return app.eventPaths(QStringLiteral("screenshot_detected")).contains(path);
        }) && app.waitFor([&] { return display.visibleWindows(island).size() == 1; });
        return shown ? path : QString();
    }

    bool busHasName(const QString& name) const
    {
        const QString connectionName = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bool registered = false;
        {
            QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), connectionName);
            registered = connection.interface() && connection.interface()->isServiceRegistered(name).value();
        }
        QDBusConnection::disconnectFromBus(connectionName);
        return registered;
    }

    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool pointAt(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }
    QByteArray clipboard(const QString& target) const
    {
        return display.runRaw(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                        QStringLiteral("-t"), target, QStringLiteral("-o")});
    }
    QString clipboardFiles() const { return QString::fromUtf8(clipboard(QStringLiteral("text/uri-list"))).trimmed(); }
    QImage clipboardImage() const { return QImage::fromData(clipboard(QStringLiteral("image/png")), "PNG"); }

    // Opens the status item's actions by resting on the item, their settings with the gear at the
    // actions' top right, and presses "Quit Orrilo", the last control of the settings, from the
    // keyboard; whether it got that far.
    bool quitFromTheMenu()
    {
        const QString item = display.visibleWindows(QStringLiteral("Status item")).value(0);
        const auto itemFrame = display.frame(item);
        if (!itemFrame || !pointAt(itemFrame->topLeft() + QPoint(8, 11)))
            return false;
        std::optional<QRect> actions;
        if (!app.waitFor([&] { return (actions = display.visibleFrame(QStringLiteral("Orrilo"))).has_value(); }))
            return false;
        // Below the item: the arrow, the content's margin, then the header with the gear (28 x 28).
        const QPoint gear(actions->right() - 12 - 14, actions->top() + 7 + 12 + 14);
        if (!pointAt(gear) || !xdotool({QStringLiteral("click"), QStringLiteral("1")}))
            return false;
        const QString settingsTitle = QStringLiteral("Orrilo Settings");
        if (!app.waitFor([&] { return display.holdsKeyboard(settingsTitle); }))
            return false;
        return xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")})
               && xdotool({QStringLiteral("key"), QStringLiteral("space")});
    }

    // Copies the island's selection with its toolbar's copy control; whether the file reached the
    // clipboard and then, once checked, its picture.
    bool copyWithToolbar(const QString& path)
    {
        const QRect frame = *display.visibleFrame(island);
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(IslandSize::extraSmall);
        const QRectF row =
            IslandRootLayout::compute(metrics, panelSide(IslandSize::extraSmall), true).toolbarRow.toAlignedRect();
        const QPoint control = (frame.topLeft() + row.topLeft()
                                + ToolbarRow::layout(row.width(), metrics).control(ToolbarControlID::copy).center())
                                   .toPoint();
        return pointAt(control) && xdotool({QStringLiteral("click"), QStringLiteral("1")})
               && app.waitFor([&] { return clipboardFiles() == uri(path); })
               && app.waitFor([&] { return !clipboardImage().isNull(); });
    }
};

bool hasPrograms(const QStringList& programs)
{
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
}

// The configuration service xfsettingsd reads its settings from; started by the test, not by the
// bus, which starts no service of its own accord.
const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

} // namespace

TEST(ClipboardEndToEnd, CopyTakesAfterAScreenshotWasDraggedIntoPcmanfm)
{
    if (!hasPrograms({QStringLiteral("pcmanfm"), QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs pcmanfm, xclip and xdotool";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 17.00.00.png");
    const QString shot = run.shoot(name, Qt::darkCyan);
    ASSERT_FALSE(shot.isEmpty());
    const QRect frame = *run.display.visibleFrame(island);

    // pcmanfm shows a folder of its own at the left of the screen.
    const QString dropFolder = run.environment.path(QStringLiteral("Dropped"));
    QDir().mkpath(dropFolder);
    DesktopProgram pcmanfm(QStringLiteral("pcmanfm"), {dropFolder}, run.desktopEnvironment());
    QString window;
    ASSERT_TRUE(run.app.waitFor([&] {
        window = run.display.visibleWindows(QStringLiteral("Dropped")).value(0);
        return !window.isEmpty();
    }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("windowsize"), window, QStringLiteral("700"), QStringLiteral("600")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.frame(window) == QRect(0, 0, 700, 600); }));

    // The preview card is dragged onto pcmanfm's file list, which copies the file in.
    const QPoint card(frame.left() + frame.width() / 2, frame.top() + 3 + 30 + 2 + 64);
    const QPoint into(350, 350);
    OtherXClient observer(run.display.name());
    ASSERT_TRUE(run.pointAt(card));
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Into pcmanfm only once the drag has started: the application owns the drag's selection.
    ASSERT_TRUE(run.pointAt(card + (into - card) / 16) && run.pointAt(card + (into - card) * 2 / 16));
    ASSERT_TRUE(run.app.waitFor([&] { return observer.isOwned("XdndSelection"); }));
    for (int step = 3; step <= 16; ++step) {
        ASSERT_TRUE(run.pointAt(card + (into - card) * step / 16));
        QTest::qWait(40);
    }
    QTest::qWait(200);
    ASSERT_TRUE(run.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QString dropped = dropFolder + QLatin1Char('/') + name;
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo(dropped).size() == QFileInfo(shot).size(); }))
        << run.app.standardError().toStdString();

    // Back on the island, Ctrl+C puts the screenshot on the clipboard.
    ASSERT_TRUE(run.pointAt(frame.center()));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(island); }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")}));
    EXPECT_TRUE(run.app.waitFor([&] { return run.clipboardFiles() == uri(shot); }))
        << run.clipboardFiles().toStdString();
    // The picture follows once checked, its pixels the file's.
    QImage copied;
    ASSERT_TRUE(run.app.waitFor([&] { return !(copied = run.clipboardImage()).isNull(); }));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), QImage(shot).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(copied.pixelColor(80, 50), QColor(Qt::darkCyan));
    EXPECT_FALSE(run.app.standardError().contains("Cannot set X11 selection owner"));
    EXPECT_FALSE(run.app.standardError().contains("Failed to copy"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(ClipboardEndToEnd, TheCopiedScreenshotOutlivesOrriloUnderXfsettingsdsClipboardManager)
{
    if (!hasPrograms({QStringLiteral("xfsettingsd"), xfconfd, QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs xfsettingsd, xfconfd, xclip and xdotool";
    // Quit from the menu, and SIGTERM as at logout.
    for (const bool fromTheMenu : {true, false}) {
        SCOPED_TRACE(fromTheMenu ? "quit from the menu" : "SIGTERM");
        ClipboardRun run;
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        DesktopProgram configuration(xfconfd, {}, run.desktopEnvironment());
        ASSERT_TRUE(run.app.waitFor([&] { return run.busHasName(QStringLiteral("org.xfce.Xfconf")); }));
        // Without waiting for a window manager, which this display has none of.
        DesktopProgram settings(QStringLiteral("xfsettingsd"),
                                {QStringLiteral("--disable-wm-check"), QStringLiteral("--no-daemon")},
                                run.desktopEnvironment());
        OtherXClient client(run.display.name());
        ASSERT_TRUE(run.app.waitFor([&] { return client.isOwned("CLIPBOARD_MANAGER"); }, 20000));

        const QString shot = run.shoot(QStringLiteral("Screenshot 2026-12-14 at 18.00.00.png"), Qt::darkMagenta);
        ASSERT_FALSE(shot.isEmpty());
        ASSERT_TRUE(run.copyWithToolbar(shot)) << run.clipboardFiles().toStdString();

        if (fromTheMenu) {
            ASSERT_TRUE(run.quitFromTheMenu());
            EXPECT_EQ(run.app.waitForExit(), 0);
        } else {
            EXPECT_EQ(run.app.stop(SIGTERM), 0);
        }
        // The manager holds the copy once Orrilo is gone.
        EXPECT_EQ(run.clipboardFiles(), uri(shot));
        const QImage kept = run.clipboardImage();
        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), QImage(shot).convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(kept.pixelColor(80, 50), QColor(Qt::darkMagenta));
        EXPECT_FALSE(run.app.standardError().contains("Failed to hand the clipboard"))
            << run.app.standardError().toStdString();
    }
}

TEST(ClipboardEndToEnd, AClipboardManagerThatNeverAnswersHoldsTheQuitForTwoSecondsAtMost)
{
    if (!hasPrograms({QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs xclip and xdotool";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    OtherXClient hungManager(run.display.name());
    ASSERT_TRUE(hungManager.take("CLIPBOARD_MANAGER"));
    const QString shot = run.shoot(QStringLiteral("Screenshot 2026-12-14 at 19.00.00.png"), Qt::darkGreen);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.copyWithToolbar(shot)) << run.clipboardFiles().toStdString();

    // The quit ends on its own, well before the signal's grace period would end it, and says why
    // the clipboard was not kept.
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
    EXPECT_TRUE(run.app.standardError().contains(
        "Failed to hand the clipboard to the clipboard manager: no answer within 2000 ms"))
        << run.app.standardError().toStdString();
}
