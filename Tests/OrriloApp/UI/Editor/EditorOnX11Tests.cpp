/*
 * Drives a real editor window on an X server through xdotool, so input arrives as the window
 * system's own key and pointer events rather than Qt events made by the test. The fixture skips
 * unless Qt runs on the xcb platform and xdotool is on the path. It reads system input from the
 * desktop, opens one 640x400 screenshot and waits until the window is exposed and active before
 * any test types. Events come from another process, so each test polls the editor state with
 * qWaitFor and does not check it right after sending.
 */
#include "EditorTestContext.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/Actions/RenamePopoverView.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An editor window on the session's X server, driven by xdotool as a user drives it: the window
// system's own key and pointer events, the live modifier keys, pointer and buttons.
class EditorOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside SetUp ends SetUp, and the test body is then not run.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        EditorServices services = context.services();
        // The platform's own readings, not the test's.
        services.systemInput = DesktopEditorServices::systemInput();
        manager = std::make_unique<ScreenshotEditorManager>(services);
        screenshot = writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(640, 400));
        manager->open(screenshot, {});
        window = manager->controller(screenshot)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // xdotool's key events go to the focused window, so the editor must be active before a
        // test sends keys.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        canvas = window->findChild<EditorCanvasView*>();
        ASSERT_TRUE(canvas);
        // Drains pending events before a test reads layout from the state.
        QCoreApplication::processEvents();
    }

    EditorState& state() const { return window->state(); }

    // The screen point of a point of the image.
    QPoint screenAt(double x, double y) const
    {
        // x and y are fractions of the image. For example, with an image rect at (20, 30) sized
        // 600x375, (0.1, 0.1) gives (80, 67.5), which rounds to (80, 68) before it is mapped to
        // the screen.
        const QRectF image = state().latestCanvasImageRect();
        return canvas->mapToGlobal(
            QPointF(image.left() + x * image.width(), image.top() + y * image.height()).toPoint());
    }

    // Each call blocks for up to 10 seconds while xdotool exits. A failed ASSERT here returns only
    // from this helper; the calling test goes on.
    static void xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Keys use xdotool's names, such as "ctrl+z" or "Escape".
    static void key(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

    // One xdotool run presses at from, moves through the midpoint and then to the end, and
    // releases. For example, from (100, 100) to (300, 200) passes (200, 150).
    static void drag(const QPoint& from, const QPoint& to)
    {
        const QPoint middle = (from + to) / 2;
        xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                 QString::number(middle.x()), QString::number(middle.y()), QStringLiteral("mousemove"),
                 QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    EditorTestContext context;
    std::unique_ptr<ScreenshotEditorManager> manager;
    QString screenshot;
    ScreenshotEditorWindow* window = nullptr;
    EditorCanvasView* canvas = nullptr;
};

} // namespace

TEST_F(EditorOnX11, AUserDrawsMovesUndoesAndZoomsWithThePointerAndTheKeyboard)
{
    key(QStringLiteral("r"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().tool() == EditorTool::rectangle; }));
    drag(screenAt(0.1, 0.1), screenAt(0.4, 0.4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().annotations().size() == 1; }));
    const EditorAnnotation drawn = state().annotations().first();
    // The 0.01 tolerance absorbs rounding to whole screen pixels.
    EXPECT_NEAR(drawn.start.x(), 0.1, 0.01);
    EXPECT_NEAR(drawn.end.y(), 0.4, 0.01);
    EXPECT_FALSE(state().isCanvasDragGestureActive());

    // The drag starts inside the rectangle and moves it by (0.2, 0.1), so its start x goes from
    // 0.1 to 0.3.
    drag(screenAt(0.25, 0.25), screenAt(0.45, 0.35));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(state().annotations().first().start.x() - 0.3) < 0.01; }));
    EXPECT_FALSE(state().activeAnnotationEditID());
    // One undo reverts the whole move, not its single steps.
    key(QStringLiteral("ctrl+z"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(state().annotations().first().start.x() - 0.1) < 0.01; }));

    // The = key zooms in with and without Shift, and Ctrl+- zooms out.
    key(QStringLiteral("ctrl+equal"));
    key(QStringLiteral("ctrl+shift+equal"));
    // Each zoom-in multiplies by 1.15 starting from 1, so two of them give 1.3225. One zoom-out
    // then leaves 1.15.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(state().canvasZoom() - 1.15 * 1.15) < 1e-9; }));
    key(QStringLiteral("ctrl+minus"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(state().canvasZoom() - 1.15) < 1e-9; }));
}

TEST_F(EditorOnX11, TypedTextGoesIntoTheBoxAndEscapeCommitsIt)
{
    key(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().tool() == EditorTool::text; }));
    const QPoint at = screenAt(0.3, 0.5);
    // With the text tool, a click on the image opens an inline text box there.
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().isInlineTextFocused(); }));
    xdotool({QStringLiteral("type"), QStringLiteral("ro")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().inlineTextValue() == QStringLiteral("ro"); }));
    EXPECT_EQ(state().tool(), EditorTool::text);
    // Escape commits the typed text as one annotation and clears the tool.
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().annotations().size() == 1; }));
    EXPECT_EQ(state().annotations().first().text, QStringLiteral("ro"));
    EXPECT_EQ(state().tool(), std::nullopt);
}

TEST_F(EditorOnX11, EachOpeningOfTheRenamePopoverTakesTheKeyboardWithTheWholeNameSelected)
{
    auto* group = window->findChild<EditorActionGroup*>();
    ASSERT_TRUE(group);
    ToolbarIconButton* rename = group->button(EditorActionGroup::Action::rename);
    const QPoint at = rename->mapToGlobal(rename->rect().center());
    // The field has the keyboard only when all four hold: the popover is shown, the state has the
    // filename focused, the popover's window is Qt's focus window, and the field itself has focus.
    auto fieldHasTheKeyboard = [&] {
        return group->renamePopover() && group->renamePopover()->isShown() && state().isFilenameFocused()
               && QGuiApplication::focusWindow() == group->renamePopover()->window()->windowHandle()
               && group->renameView()->field()->hasFocus();
    };
    // Runs twice. The second opening comes after Escape closed the first, and it must select the
    // whole name again.
    for (const char* opening : {"first", "after Escape"}) {
        SCOPED_TRACE(opening);
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        ASSERT_TRUE(QTest::qWaitFor(fieldHasTheKeyboard, 5000));
        QCoreApplication::processEvents();
        // The name shown is the file's base name without its extension.
        EXPECT_EQ(group->renameView()->field()->selectedText(), QStringLiteral("Shot"));
        // Only the first opening is closed. The second stays open to take the typed name.
        if (QLatin1String(opening) == QLatin1String("first")) {
            key(QStringLiteral("Escape"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !group->renamePopover()->isShown(); }));
        }
    }
    // Typing replaces the whole name; slashes and colons become hyphens.
    xdotool({QStringLiteral("type"), QStringLiteral("Quarterly/report: v2")});
    key(QStringLiteral("Return"));
    // "Quarterly/report: v2" keeps its space, and both the slash and the colon become hyphens. The
    // file stays in the same folder.
    const QString renamed = QFileInfo(screenshot).absolutePath() + QStringLiteral("/Quarterly-report- v2.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(renamed); }, 5000)) << state().fileURL().toStdString();
}
