#include "AppProcess.h"
#include "DBusDaemon.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "WindowManager.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

// The island on a server with two monitors, as one of them is switched off or made smaller.

namespace {

const QString island = QStringLiteral("Island");

QByteArray pngBytes()
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// X11 window managers leave a window where it was when its monitor goes: the island moves at once
// onto a screen that exists, and into the smaller area of a monitor whose mode shrinks.
TEST(IslandScreensEndToEnd, TheIslandMovesOntoAScreenThatExistsWhenItsMonitorGoesOrShrinks)
{
    if (!PrivateDisplay::canRunXorg())
        GTEST_SKIP() << "needs Xorg with its dummy video driver, run by the superuser";
    for (const bool withWindowManager : {false, true}) {
        SCOPED_TRACE(withWindowManager ? "openbox" : "no window manager");
        TestEnvironment environment;
        PrivateDisplay display({QSize(1280, 800), QSize(1280, 800)});
        ASSERT_FALSE(display.name().isEmpty());
        std::optional<WindowManager> manager;
        if (withWindowManager) {
            manager.emplace(display, environment);
            ASSERT_TRUE(manager->isRunning());
        }
        DBusDaemon bus;
        ASSERT_FALSE(bus.address().isEmpty());
        UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
        suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
        const QString folder = environment.path(QStringLiteral("Screenshots"));
        QDir().mkpath(folder);
        AppProcess app(environment);
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start();
        ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();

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
            const std::optional<QRect> frame = display.visibleFrame(island);
            return monitor && frame && monitor->contains(*frame);
        };
        const auto where = [&] {
            const QRect frame = display.visibleFrame(island).value_or(QRect());
            return QStringLiteral("island at %1,%2; ").arg(frame.x()).arg(frame.y()).toStdString()
                   + display.run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).toStdString();
        };

        // Shown on the right monitor, where the pointer is.
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("1900"), QStringLiteral("400")}, &exitCode);
        ASSERT_EQ(exitCode, 0);
        writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 17.00.00.png"), pngBytes());
        ASSERT_TRUE(app.waitFor([&] { return islandWhollyOn(right); })) << where();

        ASSERT_TRUE(xrandr({QStringLiteral("--addmode"), right, QStringLiteral("1024x768")}));
        ASSERT_TRUE(xrandr({QStringLiteral("--output"), right, QStringLiteral("--mode"), QStringLiteral("1024x768")}));
        EXPECT_TRUE(app.waitFor([&] {
            return display.monitor(right).value_or(QRect()).width() == 1024 && islandWhollyOn(right);
        })) << where();

        ASSERT_TRUE(xrandr({QStringLiteral("--output"), right, QStringLiteral("--off")}));
        EXPECT_TRUE(app.waitFor([&] { return !display.monitor(right) && islandWhollyOn(left); })) << where();

        // The right monitor comes back on the left: the primary one moves over, and the island with it.
        ASSERT_TRUE(xrandr({QStringLiteral("--output"), right, QStringLiteral("--mode"), QStringLiteral("1280x800"),
                            QStringLiteral("--left-of"), left}));
        ASSERT_EQ(display.monitor(left), QRect(1280, 0, 1280, 800)) << where();
        EXPECT_TRUE(app.waitFor([&] { return islandWhollyOn(left); })) << where();
        // Then the primary monitor goes, with the island on it.
        ASSERT_TRUE(xrandr({QStringLiteral("--output"), left, QStringLiteral("--off")}));
        ASSERT_EQ(display.monitor(right), QRect(0, 0, 1280, 800)) << where();
        EXPECT_TRUE(app.waitFor([&] { return islandWhollyOn(right); })) << where();
        EXPECT_EQ(app.stop(SIGTERM), 0);
    }
}
