// The real bundle with the editor's files: renames made by Orrilo itself, in the island and in the
// editor, bring no new screenshot; an image past Qt's own default decode limit opens in the editor.
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/State/EditorState.h"
#include "PrivateDisplay.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "TestPictures.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"
#include "Utilities/AppVersion.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString island = QStringLiteral("Island");

// Where the editor window shows its toolbar's rename button: the same window laid out here, off the
// screen, with the same fonts.
QPoint renameButtonInWindow(const TestEnvironment& environment, const QString& screenshot)
{
    EditorInteractionLogger logger(environment.path(QStringLiteral("layout.log")),
                                   environment.path(QStringLiteral("layout-fallback.log")));
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("editor-file-tests"); });
    ScreenshotEditorWindow window(std::make_unique<EditorState>(
        screenshot, DesktopEditorServices::make(logger, tracker,
                                                QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(ScreenshotEditorWindow::contentWidth, ScreenshotEditorWindow::contentHeight);
    window.show();
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    const ToolbarIconButton* button = window.findChild<EditorActionGroup*>()->button(EditorActionGroup::Action::rename);
    return button->mapTo(&window, button->rect().center());
}

// The real bundle on an X server and a session bus of this test alone, watching its own folder.
struct FilesRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};

    FilesRun() { QDir().mkpath(folder); }
    ~FilesRun()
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

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QStringList detected() const { return app.eventPaths(QStringLiteral("screenshot_detected")); }

    // A screenshot put into the folder whole, once the app has reported it.
    bool shoot(const QString& name, const QByteArray& bytes = TestPictures::solidPng(Qt::darkCyan, QSize(800, 500)))
    {
        const QString staged = environment.path(QStringLiteral("staged.png"));
        writeFile(staged, bytes);
        return QFile::rename(staged, path(name)) && app.waitFor([&] { return detected().contains(path(name)); });
    }

    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool key(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }
    bool type(const QString& text) const
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    bool pointAt(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }

    // Waits until the one visible window of that title holds the keyboard.
    bool waitForKeyboard(const QString& title)
    {
        return app.waitFor([&] {
            const QStringList windows = display.visibleWindows(title);
            return windows.size() == 1
                   && display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}) == windows.first();
        });
    }

    // The island shows with the pointer resting on it and holds the keyboard.
    bool islandTakesKeys()
    {
        if (!app.waitFor([&] { return display.visibleWindows(island).size() == 1; }))
            return false;
        const std::optional<QRect> frame = display.visibleFrame(island);
        return frame && pointAt(frame->center()) && waitForKeyboard(island);
    }

    // The editor of the island's selected screenshot, opened with Ctrl+E.
    // The editor's window, once Ctrl+E on the island has opened it; empty when it did not.
    QString openEditor(const QString& name, int timeoutMilliseconds = 10000)
    {
        QString editor;
        if (islandTakesKeys() && key(QStringLiteral("ctrl+e")))
            app.waitFor([&] { return !(editor = display.visibleWindow(QStringLiteral("Edit ") + name)).isEmpty(); },
                        timeoutMilliseconds);
        return editor;
    }

    QColor screenColor(const QPoint& point) const
    {
        const QImage shot = QImage::fromData(
            display.runRaw(QStringLiteral("import"),
                           {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                            QStringLiteral("1x1+%1+%2").arg(point.x()).arg(point.y()), QStringLiteral("png:-")}));
        return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
    }
};

} // namespace

// Renamed to screenshot-like names, in the island and then in the editor, the files stay the items
// they were: the watcher reports neither as new. A screenshot taken after each rename shows the
// moment a report would have come by.
TEST(EditorFilesEndToEnd, RenamesMadeInTheIslandAndTheEditorBringNoNewScreenshot)
{
    FilesRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png")));

    // The island: Return starts the rename of its selected screenshot, Return saves it.
    ASSERT_TRUE(run.islandTakesKeys());
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+a")));
    const QString renamedInIsland = run.path(QStringLiteral("Screenshot 2026-12-14 at 10.00.00 2.png"));
    ASSERT_TRUE(run.type(QStringLiteral("Screenshot 2026-12-14 at 10.00.00 2")));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(renamedInIsland); }));
    ASSERT_TRUE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.01.00.png")));
    EXPECT_FALSE(run.detected().contains(renamedInIsland));

    // The editor: its toolbar's rename button opens the popover with the name selected.
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 10.01.00.png");
    const QString editor = run.openEditor(name);
    ASSERT_FALSE(editor.isEmpty());
    const QPoint button =
        run.display.frame(editor).value_or(QRect()).topLeft() + renameButtonInWindow(run.environment, run.path(name));
    ASSERT_TRUE(run.pointAt(button));
    ASSERT_TRUE(run.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(run.waitForKeyboard(QStringLiteral("Rename Screenshot")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+a")));
    const QString renamedInEditor = run.path(QStringLiteral("Screenshot 2026-12-14 at 10.01.00 2.png"));
    ASSERT_TRUE(run.type(QStringLiteral("Screenshot 2026-12-14 at 10.01.00 2")));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(renamedInEditor); }));
    ASSERT_TRUE(run.app.waitFor([&] {
        return run.display.visibleWindows(QStringLiteral("Edit Screenshot 2026-12-14 at 10.01.00 2.png")).size() == 1;
    }));
    ASSERT_TRUE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.02.00.png")));
    EXPECT_FALSE(run.detected().contains(renamedInEditor));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// 6000 x 6000 pixels take 137 MB decoded: more than Qt's own default limit of 128 MB and within the
// 256 MB the application sets, so the screenshot shows in the editor.
TEST(EditorFilesEndToEnd, AScreenshotPastQtsDefaultDecodeLimitOpensInTheEditor)
{
    FilesRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString staged = run.environment.path(QStringLiteral("large.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("6000x6000"), QStringLiteral("xc:#2c3e50"),
                                 QStringLiteral("-define"), QStringLiteral("png:color-type=2"), staged}),
              0);
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 11.00.00.png");
    ASSERT_TRUE(QFile::rename(staged, run.path(name)));
    ASSERT_TRUE(run.app.waitFor([&] { return run.detected().contains(run.path(name)); }));
    // 144 MB of pixels to decode: on a loaded machine that takes a while.
    const QString editor = run.openEditor(name, 30000);
    ASSERT_FALSE(editor.isEmpty());
    const QRect frame = run.display.frame(editor).value_or(QRect());
    // The canvas's middle shows the screenshot's colour, not the empty stage.
    const QPoint middle = frame.topLeft() + QPoint(frame.width() / 2, (12 + 34 + 10 + frame.height() - 12) / 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor shown = run.screenColor(middle);
            return std::abs(shown.red() - 0x2c) <= 6 && std::abs(shown.green() - 0x3e) <= 6
                   && std::abs(shown.blue() - 0x50) <= 6;
        },
        15000))
        << run.screenColor(middle).name().toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
