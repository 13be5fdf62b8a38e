#include "AppProcess.h"
#include "DBusDaemon.h"
#include "OtherXClient.h"
#include "PrivateDisplay.h"
#include "UmaskScope.h"
#include "WindowManager.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

const QColor ground(40, 160, 150);
const QSize shotSize(1200, 800);

QByteArray pngBytes()
{
    QImage image(shotSize, QImage::Format_RGB32);
    image.fill(ground);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The real bundle on an X server and a session bus of this test alone, with one screenshot open
// in its editor.
struct EditorRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    QString name = QStringLiteral("Screenshot 2026-12-14 at 11.00.00.png");
    QString path = folder + QLatin1Char('/') + name;
    QByteArray original = pngBytes();
    AppProcess app{environment};
    QString editor;

    EditorRun() { QDir().mkpath(folder); }
    ~EditorRun()
    {
        if (app.isRunning())
            app.stop(SIGTERM);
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

    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool key(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }

    // The screenshot arrives and the island shows it; the pointer, on its way there, reaches the
    // island the moment it shows and gives it the keyboard (the onboarding of this first launch
    // keeps it as the island shows), and Ctrl+E opens the editor, which takes the keyboard in turn.
    bool openEditor()
    {
        writeFile(path, original);
        OtherXClient user(display.name());
        if (!user.pointAtOnceShown(QStringLiteral("Island")))
            return false;
        const QStringList islands = display.visibleWindows(QStringLiteral("Island"));
        if (islands.size() != 1 || !app.waitFor([&] { return display.keyboardFocus() == islands.first(); }))
            return false;
        if (!key(QStringLiteral("ctrl+e")))
            return false;
        const QString title = QStringLiteral("Edit ") + name;
        if (!app.waitFor([&] { return !(editor = display.visibleWindow(title)).isEmpty(); }))
            return false;
        return app.waitFor([&] { return display.keyboardFocus() == editor; });
    }

    // The next screenshot of the same run.
    void nextScreenshot(const QString& nextName)
    {
        name = nextName;
        path = folder + QLatin1Char('/') + name;
    }

    QRect frame() const { return display.frame(editor).value_or(QRect()); }

    // Where a point of the screenshot shows on the screen: inside the part of the editor's window
    // drawn in the screenshot's colour, found once the canvas shows it.
    QPoint screenAt(double x, double y) const
    {
        const QRectF shown = shownPicture();
        return QPointF(shown.left() + x * shown.width(), shown.top() + y * shown.height()).toPoint();
    }

    QRect shownPicture() const
    {
        const QRect window = frame();
        if (m_shown && m_shownWindow == editor && m_shownFrame == window)
            return *m_shown;
        QRect found;
        QTest::qWaitFor(
            [&] {
                const QImage shot = QImage::fromData(
                    display.runRaw(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                    QStringLiteral("%1x%2+%3+%4")
                                        .arg(window.width())
                                        .arg(window.height())
                                        .arg(window.x())
                                        .arg(window.y()),
                                    QStringLiteral("png:-")}));
                found = boundsOfGround(shot);
                return !found.isEmpty();
            },
            10000);
        if (found.isEmpty())
            return window;
        m_shown = found.translated(window.topLeft());
        m_shownWindow = editor;
        m_shownFrame = window;
        return *m_shown;
    }

    // The run of the screenshot's colour through the middle of the window, across and down (an
    // island in front, showing the same picture, lies apart from it).
    static QRect boundsOfGround(const QImage& image)
    {
        const QPoint middle(image.width() / 2, image.height() / 2);
        const auto isGround = [&](int x, int y) {
            return image.rect().contains(x, y) && near(image.pixelColor(x, y), ground, 6);
        };
        if (!isGround(middle.x(), middle.y()))
            return {};
        int left = middle.x(), right = middle.x(), top = middle.y(), bottom = middle.y();
        while (isGround(left - 1, middle.y()))
            --left;
        while (isGround(right + 1, middle.y()))
            ++right;
        while (isGround(middle.x(), top - 1))
            --top;
        while (isGround(middle.x(), bottom + 1))
            ++bottom;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    bool drag(const QPoint& from, const QPoint& to) const
    {
        const QPoint middle = (from + to) / 2;
        return xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                        QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                        QString::number(middle.x()), QString::number(middle.y()), QStringLiteral("mousemove"),
                        QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"),
                        QStringLiteral("1")});
    }

    // The screen's colour at a point, read with ImageMagick.
    QColor screenColor(const QPoint& point) const
    {
        const QImage shot = QImage::fromData(
            display.runRaw(QStringLiteral("import"),
                           {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                            QStringLiteral("1x1+%1+%2").arg(point.x()).arg(point.y()), QStringLiteral("png:-")}));
        return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
    }

    bool waitForColor(const QPoint& point, const std::function<bool(const QColor&)>& matches) const
    {
        return QTest::qWaitFor([&] { return matches(screenColor(point)); }, 10000);
    }

private:
    mutable std::optional<QRect> m_shown;
    mutable QString m_shownWindow;
    mutable QRect m_shownFrame;
};

} // namespace

TEST(EditorEndToEnd, AUserDrawsSelectsMovesResizesDeletesUndoesExportsAndCrops)
{
    EditorRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.openEditor()) << run.app.standardError().toStdString();
    EXPECT_EQ(run.frame().size(), QSize(1080, 760));
    // The screenshot fitted in the canvas.
    ASSERT_TRUE(run.waitForColor(run.screenAt(0.5, 0.5), [](const QColor& c) { return near(c, ground, 6); }));

    const auto isGround = [](const QColor& c) { return near(c, ground, 24); };
    const auto isInk = [](const QColor& c) { return c.value() < 60; };

    // R with the pointer on the canvas picks the rectangle; a drag draws it in black.
    const QPoint inside = run.screenAt(0.7, 0.8);
    run.xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())});
    ASSERT_TRUE(run.key(QStringLiteral("r")));
    ASSERT_TRUE(run.drag(run.screenAt(0.2, 0.2), run.screenAt(0.5, 0.5)));
    const QPoint topEdge = run.screenAt(0.35, 0.2);
    ASSERT_TRUE(run.waitForColor(topEdge, isInk));

    // It is selected: its handle stands 4 points beyond its bottom-right corner, in the accent
    // colour, which is neither the ground nor the ink.
    const QPoint handle = run.screenAt(0.5, 0.5) + QPoint(4, 4);
    ASSERT_TRUE(run.waitForColor(handle, [&](const QColor& c) { return !isGround(c) && !isInk(c); }));

    // Dragging its edge moves it.
    ASSERT_TRUE(run.drag(topEdge, run.screenAt(0.45, 0.3)));
    ASSERT_TRUE(run.waitForColor(run.screenAt(0.45, 0.3), isInk));
    ASSERT_TRUE(run.waitForColor(topEdge, isGround));

    // Dragging the handle resizes it: the bottom-right corner follows the pointer.
    ASSERT_TRUE(run.drag(run.screenAt(0.6, 0.6) + QPoint(4, 4), run.screenAt(0.8, 0.8)));
    const QPoint newRightEdge = run.screenAt(0.8, 0.55);
    ASSERT_TRUE(run.waitForColor(newRightEdge, isInk));

    // Delete removes it; Ctrl+Z brings it back, Ctrl+Shift+Z removes it again, Ctrl+Z once more.
    ASSERT_TRUE(run.key(QStringLiteral("Delete")));
    ASSERT_TRUE(run.waitForColor(newRightEdge, isGround));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(run.waitForColor(newRightEdge, isInk));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+z")));
    ASSERT_TRUE(run.waitForColor(newRightEdge, isGround));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(run.waitForColor(newRightEdge, isInk));

    // Ctrl+D writes the edited screenshot into Downloads, the rectangle in its pixels.
    const QString downloads = run.environment.home() + QStringLiteral("/Downloads/")
                              + QFileInfo(run.name).completeBaseName() + QStringLiteral("-edited.png");
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+d")));
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo(downloads).size() > 0; }));
    QImage exported;
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.load(downloads) && exported.size() == shotSize; }));
    EXPECT_TRUE(isInk(exported.pixelColor(int(0.8 * shotSize.width()), int(0.55 * shotSize.height()))));
    EXPECT_TRUE(isGround(exported.pixelColor(int(0.65 * shotSize.width()), int(0.55 * shotSize.height()))));
    EXPECT_EQ(readFile(run.path), run.original);

    // C and a drag crop the screenshot file; Ctrl+Z brings back its exact bytes.
    ASSERT_TRUE(run.key(QStringLiteral("c")));
    ASSERT_TRUE(run.drag(run.screenAt(0.1, 0.1), run.screenAt(0.6, 0.5)));
    QImage cropped;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cropped.load(run.path) && cropped.size() != shotSize; }, 10000));
    EXPECT_NEAR(cropped.width(), 0.5 * shotSize.width(), 8);
    EXPECT_NEAR(cropped.height(), 0.4 * shotSize.height(), 8);
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(run.path) == run.original; }, 10000));

    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// The pointer reaches the island the moment it shows, and Ctrl+E opens the editor: the editor keeps
// the keyboard, its keys drawing and deleting a rectangle, none of them the island's (whose Delete
// would trash the screenshot). Without a window manager the editor covers the pointer; under
// openbox the island stays in front of the editor. Screenshot after screenshot, each showing the
// island anew.
TEST(EditorEndToEnd, AnEditorOpenedFromTheIslandTheMomentItShowsKeepsTheKeyboard)
{
    for (const std::optional<WindowManager::Program> program :
         {std::optional<WindowManager::Program>(), std::optional(WindowManager::Program::openbox)}) {
        SCOPED_TRACE(program ? "under openbox" : "without a window manager");
        EditorRun run;
        std::unique_ptr<WindowManager> manager;
        if (program) {
            manager = std::make_unique<WindowManager>(run.display, run.environment, *program, run.bus.address());
            ASSERT_TRUE(manager->isRunning()) << manager->describe().toStdString();
        }
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        const auto isGround = [](const QColor& c) { return near(c, ground, 24); };
        const auto isInk = [](const QColor& c) { return c.value() < 60; };
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            if (round > 1) {
                // The island goes (its shortcut), and the pointer waits away from its corner.
                ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+2")));
                ASSERT_TRUE(
                    run.app.waitFor([&] { return run.display.visibleWindows(QStringLiteral("Island")).isEmpty(); }));
                ASSERT_TRUE(run.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
                run.nextScreenshot(QStringLiteral("Screenshot 2026-12-14 at 11.00.0%1.png").arg(round));
            }
            ASSERT_TRUE(run.openEditor()) << run.display.describeKeyboardFocus().toStdString();

            // Ctrl+D, typed with the pointer still on the island, exports the screenshot.
            const QString exported = run.environment.home() + QStringLiteral("/Downloads/")
                                     + QFileInfo(run.name).completeBaseName() + QStringLiteral("-edited.png");
            ASSERT_TRUE(run.key(QStringLiteral("ctrl+d")));
            ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo(exported).size() > 0; }, 10000))
                << run.display.describeKeyboardFocus().toStdString();

            // R picks the rectangle, a drag draws it; Delete removes it again.
            const QPoint edge = run.screenAt(0.35, 0.2);
            ASSERT_TRUE(run.key(QStringLiteral("r")));
            ASSERT_TRUE(run.drag(run.screenAt(0.2, 0.2), run.screenAt(0.5, 0.5)));
            ASSERT_TRUE(run.waitForColor(edge, isInk)) << run.display.describeKeyboardFocus().toStdString();
            ASSERT_TRUE(run.key(QStringLiteral("Delete")));
            ASSERT_TRUE(run.waitForColor(edge, isGround)) << run.display.describeKeyboardFocus().toStdString();
            EXPECT_EQ(readFile(run.path), run.original);
            EXPECT_EQ(run.display.keyboardFocus(), run.editor) << run.display.describeKeyboardFocus().toStdString();
        }
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}

TEST(EditorEndToEnd, EscapeInTheColourPanelGivesTheKeyboardBackToCustomUnderAWindowManager)
{
    for (const WindowManager::Program program : {WindowManager::Program::openbox, WindowManager::Program::xfwm4}) {
        SCOPED_TRACE(program == WindowManager::Program::openbox ? "openbox" : "xfwm4");
        EditorRun run;
        WindowManager manager(run.display, run.environment, program, run.bus.address());
        ASSERT_TRUE(manager.isRunning()) << manager.describe().toStdString();
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        ASSERT_TRUE(run.openEditor());

        // The editor takes the keyboard on its first tool: the colour button is eight stops on, and
        // its popover, opened from the keyboard, on its first swatch, one Shift+Tab from Custom.
        for (int press = 0; press < 8; ++press)
            ASSERT_TRUE(run.key(QStringLiteral("Tab")));
        ASSERT_TRUE(run.key(QStringLiteral("space")));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(QStringLiteral("Color")); }));
        ASSERT_TRUE(run.key(QStringLiteral("shift+Tab")));
        ASSERT_TRUE(run.key(QStringLiteral("space")));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(QStringLiteral("Colors")); }));

        // Escape closes the panel; the keyboard is back in the popover, on Custom: Space opens the
        // panel again.
        ASSERT_TRUE(run.key(QStringLiteral("Escape")));
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(QStringLiteral("Colors")).isEmpty(); }));
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(QStringLiteral("Color")); }))
            << run.display.keyboardFocus().toStdString();
        ASSERT_TRUE(run.key(QStringLiteral("space")));
        EXPECT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(QStringLiteral("Colors")); }));
    }
}

// Share > Copy puts a copy of the edited screenshot on the clipboard, written with the user's own
// permissions (those the umask leaves), as any file the user saves, so a file manager it is
// pasted into gives it the same.
TEST(EditorEndToEnd, ShareCopyPutsACopyWithTheUsersPermissionsOnTheClipboard)
{
    EditorRun run;
    const UmaskScope mask(027);
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.openEditor()) << run.display.describeKeyboardFocus().toStdString();

    OtherXClient focus(run.display.name());
    focus.watchFocus(run.editor.toUInt(nullptr, 0));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+s")));
    ASSERT_TRUE(run.app.waitFor([&] { return focus.keyboardGrabbedAway(); }));
    // Copy is the menu's last entry: Up from none reaches it.
    ASSERT_TRUE(run.key(QStringLiteral("Up")));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));

    QString copy;
    ASSERT_TRUE(run.app.waitFor([&] {
        const QString uri = run.display
                                .run(QStringLiteral("xclip"),
                                     {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                                      QStringLiteral("-t"), QStringLiteral("text/uri-list")})
                                .trimmed();
        copy = QUrl(uri).toLocalFile();
        return QFileInfo(copy).fileName().startsWith(QStringLiteral("Orrilo-Edited-"));
    })) << copy.toStdString();
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
    QImage pasted;
    EXPECT_TRUE(pasted.load(copy) && pasted.size() == shotSize);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
