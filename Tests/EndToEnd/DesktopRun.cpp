/*
 * Drives the app end to end on a private display and bus. The members are built in declaration
 * order, then setUp() creates the screenshot folder and writes the suite's defaults. launch()
 * hands the app the display, the bus and that folder. The other methods act on the screen through
 * xdotool and import on that display, and wait through app.waitFor until the app or the window
 * manager has reacted.
 */
#include "DesktopRun.h"

#include "Backdrop.h"
#include "IslandPoints.h"

#include <QBuffer>
#include <QDir>

DesktopRun::DesktopRun(QSize screen) : display(screen) { setUp(); }

DesktopRun::DesktopRun(const QList<QSize>& monitors) : display(monitors) { setUp(); }

void DesktopRun::setUp()
{
    QDir().mkpath(folder);
    // Written before launch() so that the app reads both values when it starts.
    suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    suite.set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
}

bool DesktopRun::launch()
{
    // Starts nothing when the display or the private bus did not come up.
    if (display.name().isEmpty() || bus.address().isEmpty())
        return false;
    // Built on the app's existing environment, so what was set there before stays, with the
    // display's variables added.
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    app.start();
    return true;
}

bool DesktopRun::start() { return launch() && app.waitUntilReady(); }

QProcessEnvironment DesktopRun::desktopEnvironment() const
{
    QProcessEnvironment variables = display.environment(app.environment);
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + environment.path(QStringLiteral("no-bus")));
    variables.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    variables.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    // Removed so the app's forced xcb platform does not reach Qt programs of the desktop.
    variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return variables;
}

QProcessEnvironment DesktopRun::sessionEnvironment() const
{
    QProcessEnvironment variables = desktopEnvironment();
    // Only the bus address differs from desktopEnvironment().
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    return variables;
}

QString DesktopRun::shoot(const QString& name, QColor color) { return shoot(name, solidPng(color)); }

QString DesktopRun::shoot(const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    // The file goes to seenByApp(path), but the screenshot_detected event is matched against path
    // itself.
    writeFile(app.seenByApp(path), bytes);
    const bool detected =
        app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).contains(path); });
    return detected ? path : QString();
}

QString DesktopRun::islandWindow() const { return display.visibleWindow(island); }

std::optional<QRect> DesktopRun::islandFrame() const { return display.visibleFrame(island); }

bool DesktopRun::xdotool(const QStringList& arguments) const
{
    int exitCode = -1;
    // False unless xdotool reports exit code 0.
    display.run(QStringLiteral("xdotool"), arguments, &exitCode);
    return exitCode == 0;
}

bool DesktopRun::pointAt(QPoint point) const
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

bool DesktopRun::hoverIsland(bool keyboardFollowsPointer, QPoint away)
{
    const std::optional<QRect> frame = islandFrame();
    // Start point: a frame at (1000, 700) with away (200, 200) puts the pointer at (800, 500).
    if (!frame || !pointAt(frame->topLeft() - away))
        return false;
    if (keyboardFollowsPointer) {
        // Over the bare desktop nothing takes the keyboard.
        const QString crossed = display.windowUnderPointer();
        // Without a window under the pointer, or over the root window, there is no focus move to
        // wait for.
        if (!crossed.isEmpty() && crossed != display.rootWindow()
            && !app.waitFor([&] { return display.keyboardFocus() == crossed; }))
            return false;
    }
    // The second move crosses into the island; success needs the move and the island then holding
    // the keyboard.
    return pointAt(frame->center()) && app.waitFor([&] { return display.holdsKeyboard(island); });
}

bool DesktopRun::closeWithManagersKey(const QString& title)
{
    // Both conditions are checked in the same poll, so Alt+F4 is sent only while the window holds
    // the keyboard and the manager names it active.
    return app.waitFor([&] { return display.holdsKeyboard(title) && display.isActiveForManager(title); })
           && xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
}

bool DesktopRun::islandPreviewShows(QColor color)
{
    return app.waitFor(
        [&] {
            const QColor shown = islandPreviewColour();
            // An invalid colour (no island, failed grab) keeps the wait going rather than failing
            // it.
            return shown.isValid() && Backdrop::near(shown, color);
        },
        20000);
}

QColor DesktopRun::islandPreviewColour() const
{
    const std::optional<QRect> frame = islandFrame();
    return frame ? pixel(IslandPoints::at(*frame).preview) : QColor();
}

bool DesktopRun::pressOnIsland(const QString& key)
{
    const std::optional<QRect> frame = islandFrame();
    if (!frame || !pointAt(frame->center()))
        return false;
    // The key is sent only after the island holds the keyboard, so it cannot land in the window
    // left behind.
    if (!app.waitFor([&] { return display.holdsKeyboard(island); }))
        return false;
    return xdotool({QStringLiteral("key"), key});
}

QColor DesktopRun::pixel(QPoint point) const
{
    const QImage image = grab(QRect(point, QSize(1, 1)));
    // A failed grab yields a null image and so an invalid colour.
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

QImage DesktopRun::grab(const QRect& area) const
{
    // X geometry is WxH+X+Y, for example QRect(10, 20, 30, 40) gives 30x40+10+20; +repage drops
    // the crop offset from the PNG.
    const QString geometry =
        QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    return QImage::fromData(display.runRaw(QStringLiteral("import"),
                                           {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                            geometry, QStringLiteral("+repage"), QStringLiteral("png:-")}),
                            "PNG");
}

std::optional<QRect> DesktopRun::workArea() const { return display.workArea(); }

QRect DesktopRun::cornerOf(const QRect& area, int side)
{
    // right() + 1 is the exclusive edge: an area of 1280×800 at (0, 0) with side 64 gives x = 1280
    // − 64 − 12 = 1204 and y = 724.
    return QRect(area.right() + 1 - side - 12, area.bottom() + 1 - side - 12, side, side);
}
