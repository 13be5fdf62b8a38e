// The toolbar's action group on a real editor window (offscreen): history, zoom, the background
// switch, rename with its popover, share and download, and the status text they leave.
#include "ClippedWidgets.h"
#include "Editor/Interaction/EditorSelection.h"
#include "EditorTestContext.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "TextViewsFixture.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/Inspector/BackgroundInspectorPanel.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/Actions/RenamePopoverView.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Action = EditorActionGroup::Action;

class ActionGroupTest : public ::testing::Test
{
protected:
    // manager is built from context.services(), which works because context is declared before
    // manager and so is constructed first; the same order destroys manager first. The constructor
    // opens the screenshot through the manager as the application does, then waits until the
    // offscreen window reports it is exposed before looking up the action group.
    ActionGroupTest() : manager(context.services())
    {
        screenshot =
            saveImage(sampleScreenshot(QSize(1440, 900)), context.screenshotFolder() + QStringLiteral("/Shot.png"));
        manager.open(screenshot, {});
        window = manager.controller(screenshot)->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        settle();
        // findChild gives null when no group exists; ANewWindowHasNoHistoryAndBothZoomButtons
        // asserts that it was found.
        group = window->findChild<EditorActionGroup*>();
    }

    EditorState& state() const { return window->state(); }
    ToolbarIconButton* button(Action action) const { return group->button(action); }
    // Clicks the real button, then runs the event loop so the state's change has reached the
    // buttons and labels before they are read.
    void press(Action action) const
    {
        QTest::mouseClick(button(action), Qt::LeftButton);
        settle();
    }
    // Four rounds of processEvents with no waiting, so only queued work runs, not timers that are
    // not yet due.
    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    EditorTestContext context;
    ScreenshotEditorManager manager;
    QString screenshot;
    ScreenshotEditorWindow* window = nullptr;
    // group is a child of window, so Qt's parent ownership deletes it with the window; neither
    // pointer is deleted here.
    EditorActionGroup* group = nullptr;
};

// A red rectangle annotation spanning 0.2 in each direction from (x, 0.2), used as a simple
// annotation to add or select.
EditorAnnotation rectangleAt(double x)
{
    EditorAnnotation annotation;
    annotation.tool = EditorTool::rectangle;
    annotation.start = QPointF(x, 0.2);
    annotation.end = QPointF(x + 0.2, 0.4);
    annotation.color = Qt::red;
    return annotation;
}

} // namespace

TEST_F(ActionGroupTest, ANewWindowHasNoHistoryAndBothZoomButtons)
{
    // Asserted first because every check below dereferences group.
    ASSERT_TRUE(group);
    EXPECT_FALSE(button(Action::undo)->isEnabled());
    EXPECT_FALSE(button(Action::redo)->isEnabled());
    EXPECT_TRUE(button(Action::zoomOut)->isEnabled());
    EXPECT_TRUE(button(Action::zoomIn)->isEnabled());
    EXPECT_EQ(group->zoomLabel()->text(), "100%");
    EXPECT_FALSE(group->statusLabel()->isVisible());
    // Tooltips must match exactly, shortcut text included, so changing a key means changing this
    // table too; the last test checks that these keys really run the commands.
    const struct
    {
        Action action;
        const char* tooltip;
    } tooltips[] = {{Action::undo, "Undo (Ctrl+Z)"},
                    {Action::redo, "Redo (Ctrl+Shift+Z)"},
                    {Action::zoomOut, "Zoom out (Ctrl+-)"},
                    {Action::zoomIn, "Zoom in (Ctrl++)"},
                    {Action::background, "Background controls and gradient canvas styling • Shortcut: B"},
                    {Action::rename, "Rename screenshot"},
                    {Action::share, "Share (Ctrl+Shift+S)"},
                    {Action::download, "Download (Ctrl+D)"}};
    for (const auto& entry : tooltips) {
        ASSERT_NE(AppTooltip::of(button(entry.action)), nullptr);
        // fromUtf8 because the background entry contains a non-ASCII bullet; the assertion above
        // keeps a missing tooltip from being dereferenced.
        EXPECT_EQ(AppTooltip::of(button(entry.action))->text(), QString::fromUtf8(entry.tooltip));
    }
    EXPECT_EQ(AppTooltip::of(group->zoomLabel())->text(), "Pinch trackpad to zoom");
}

TEST_F(ActionGroupTest, ZoomButtonsStepAndStopAtTheLimit)
{
    QStringList shown;
    // The expected labels 87, 76, 66, 57, 50 match dividing by about 1.15 per press, with the
    // fifth press held at 50%, where zoom out turns off.
    for (int step = 0; step < 5; ++step) {
        press(Action::zoomOut);
        shown << group->zoomLabel()->text();
    }
    EXPECT_EQ(shown.join(' '), "87% 76% 66% 57% 50%");
    EXPECT_FALSE(button(Action::zoomOut)->isEnabled());
    // From the 50% limit one zoom-in press shows 57%, the same label as the step before the limit.
    press(Action::zoomIn);
    EXPECT_EQ(group->zoomLabel()->text(), "57%");
    EXPECT_TRUE(button(Action::zoomOut)->isEnabled());
}

TEST_F(ActionGroupTest, UndoAndRedoFollowTheHistory)
{
    // The snapshot is taken before the change, so undo returns to the empty list; settle lets the
    // enabled states update before they are read.
    state().pushUndoSnapshot();
    state().setAnnotations({rectangleAt(0.1)});
    settle();
    EXPECT_TRUE(button(Action::undo)->isEnabled());
    press(Action::undo);
    EXPECT_TRUE(state().annotations().isEmpty());
    // With one snapshot a single undo empties the history, and the undone step becomes redoable.
    EXPECT_FALSE(button(Action::undo)->isEnabled());
    EXPECT_TRUE(button(Action::redo)->isEnabled());
    press(Action::redo);
    EXPECT_EQ(state().annotations().size(), 1);
}

TEST_F(ActionGroupTest, TheBackgroundButtonClearsTheSelectionAndTogglesTheInspector)
{
    const EditorAnnotation shape = rectangleAt(0.1);
    state().setAnnotations({shape});
    // A selected annotation is set up so the background button can be seen to clear it.
    state().selection().selectAnnotation(shape);
    settle();
    press(Action::background);
    EXPECT_TRUE(state().selectedAnnotationIDs().isEmpty());
    EXPECT_TRUE(state().showBackgroundInspector());
    EXPECT_TRUE(state().backgroundEnabled());
    EXPECT_TRUE(button(Action::background)->isSelected());
    EXPECT_TRUE(window->findChild<BackgroundInspectorPanel*>());
    // The second press only closes the inspector: the background stays enabled and the button
    // loses its selected look.
    press(Action::background);
    EXPECT_FALSE(state().showBackgroundInspector());
    EXPECT_TRUE(state().backgroundEnabled());
    EXPECT_FALSE(button(Action::background)->isSelected());
}

TEST_F(ActionGroupTest, RenameRetitlesTheWindowAndShowsAGreenRenamed)
{
    press(Action::rename);
    ASSERT_TRUE(group->renamePopover());
    EXPECT_TRUE(group->renamePopover()->isShown());
    EXPECT_TRUE(button(Action::rename)->isSelected());
    RenamePopoverView* view = group->renameView();
    // Focus can reach the field after the press returns, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->field()->hasFocus(); }));
    // Selecting all first makes the typed text replace the name instead of adding to it.
    view->field()->selectAll();
    QTest::keyClicks(view->field(), QStringLiteral("Launch plan"));
    QTest::keyClick(view->field(), Qt::Key_Return);
    settle();
    // The file keeps its folder and .png extension, the title follows the new name, and the
    // popover closes with the status label in the success colour.
    const QString renamed = QFileInfo(screenshot).absolutePath() + QStringLiteral("/Launch plan.png");
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_EQ(window->windowTitle(), "Edit Launch plan.png");
    EXPECT_FALSE(group->renamePopover()->isShown());
    EXPECT_FALSE(button(Action::rename)->isSelected());
    EXPECT_TRUE(group->statusLabel()->isVisible());
    EXPECT_EQ(group->statusLabel()->text(), "Renamed");
    EXPECT_EQ(group->statusLabel()->palette().color(QPalette::WindowText), QColor(52, 199, 89));
}

TEST_F(ActionGroupTest, EachOpeningOfTheRenamePopoverFocusesTheFieldWithTheWholeNameSelected)
{
    RenamePopoverView* view = nullptr;
    // The second pass opens the popover again after Escape closed it; the name must again be the
    // original and fully selected, so the view is looked up on each pass and the last one is typed
    // into.
    for (const char* opening : {"first", "after Escape"}) {
        SCOPED_TRACE(opening);
        press(Action::rename);
        ASSERT_TRUE(group->renamePopover()->isShown());
        view = group->renameView();
        // The field is the popover window's focus: it has the keyboard while the window is active
        // (the offscreen platform does not always activate a window shown again).
        QWidget* popover = group->renamePopover()->window();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return state().isFilenameFocused() && popover->focusWidget() == view->field(); }));
        settle();
        EXPECT_EQ(view->field()->text(), "Shot");
        EXPECT_EQ(view->field()->selectedText(), "Shot");
        if (QString::fromLatin1(opening) == QLatin1String("first")) {
            QTest::keyClick(view->field(), Qt::Key_Escape);
            settle();
            ASSERT_FALSE(group->renamePopover()->isShown());
        }
    }
    // Typing replaces the whole name.
    QTest::keyClicks(view->field(), QStringLiteral("Quarterly/report: v2"));
    QTest::keyClick(view->field(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(QFile::exists(QFileInfo(screenshot).absolutePath() + QStringLiteral("/Quarterly-report- v2.png")));
}

TEST_F(ActionGroupTest, TheRenamePopoverShowsItsWholeContentAndHidesTheButtonsTooltip)
{
    ToolbarIconButton* rename = button(Action::rename);
    // A synthetic enter event at (5, 5) starts the tooltip's show delay; the wait allows up to
    // 2000 ms for it to appear.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), rename->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(rename, &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AppTooltip::of(rename)->isVisible(); }, 2000));
    press(Action::rename);
    ASSERT_TRUE(group->renamePopover()->isShown());
    // Opening the popover must hide the shown tooltip and also cancel any pending show.
    EXPECT_FALSE(AppTooltip::of(rename)->isVisible());
    EXPECT_FALSE(AppTooltip::of(rename)->isShowPending());

    QWidget* popover = group->renamePopover()->window();
    // The popover is at least the view's declared width, and clippedWidgets finds nothing cut off
    // inside it.
    EXPECT_GE(popover->width(), RenamePopoverView::width);
    EXPECT_EQ(clippedWidgets(popover), QStringList());
    RenamePopoverView* view = group->renameView();
    EXPECT_EQ(view->extensionLabel()->text(), ".png");
    // The casts give the braced list one element type, QWidget*. Each part's rectangle, mapped
    // into popover coordinates, must lie wholly inside it; a failure prints the part's object
    // name.
    for (QWidget* part : {static_cast<QWidget*>(view->extensionLabel()), static_cast<QWidget*>(view->saveButton()),
                          static_cast<QWidget*>(view->cancelButton())}) {
        const QRect inWindow(part->mapTo(popover, QPoint(0, 0)), part->size());
        EXPECT_TRUE(popover->rect().contains(inWindow)) << part->objectName().toStdString();
    }
}

TEST_F(ActionGroupTest, DownloadWritesTheEditedFileAndRevealsItShareHandsOverAPng)
{
    // The test context records revealed files and shares, so they are read back from it: one
    // reveal of a file ending in Shot-edited.png that exists, and a status in the success colour.
    press(Action::download);
    ASSERT_EQ(context.revealedFiles.size(), 1);
    EXPECT_TRUE(context.revealedFiles.front().endsWith("Shot-edited.png"));
    EXPECT_TRUE(QFile::exists(context.revealedFiles.front()));
    EXPECT_EQ(group->statusLabel()->text(), "Downloaded");
    EXPECT_EQ(group->statusLabel()->palette().color(QPalette::WindowText), QColor(52, 199, 89));

    press(Action::share);
    ASSERT_EQ(context.shares.size(), 1);
    ASSERT_EQ(context.shares.front().filePaths.size(), 1);
    // The shared file must load as an image.
    EXPECT_FALSE(QImage(context.shares.front().filePaths.front()).isNull());
}

// The key a tooltip names, typed into the editor window, runs the button's own command.
TEST_F(ActionGroupTest, EachTooltipNamesAKeyThatRunsTheButtonsCommand)
{
    // A failing ASSERT_EQ returns only from the lambda, so the test goes on. Each shortcut must be
    // a single key combination, and it is sent to the window rather than the button.
    const auto type = [&](Action action) {
        const QKeySequence keys = EditorActionGroup::shortcut(action);
        ASSERT_EQ(keys.count(), 1);
        QTest::keyClick(window, keys[0].key(), keys[0].keyboardModifiers());
        settle();
    };
    // Sets up one history step so undo and redo have something to act on.
    state().pushUndoSnapshot();
    state().setAnnotations({rectangleAt(0.1)});
    type(Action::undo);
    EXPECT_TRUE(state().annotations().isEmpty());
    type(Action::redo);
    EXPECT_EQ(state().annotations().size(), 1);
    // Zooming out then in by key retraces one step, 100% to 87% and back.
    type(Action::zoomOut);
    EXPECT_EQ(group->zoomLabel()->text(), "87%");
    type(Action::zoomIn);
    EXPECT_EQ(group->zoomLabel()->text(), "100%");
    type(Action::share);
    EXPECT_EQ(context.shares.size(), 1);
    type(Action::download);
    // Download by key writes into the context's downloads folder.
    EXPECT_TRUE(QFileInfo::exists(context.downloadsFolder() + QStringLiteral("/Shot-edited.png")));
    // The two buttons without a key name none.
    EXPECT_TRUE(EditorActionGroup::shortcut(Action::background).isEmpty());
    EXPECT_TRUE(EditorActionGroup::shortcut(Action::rename).isEmpty());
}

TEST(ActionGroupRenders, ToolbarLightAndDark)
{
    // Each pass builds its own context, manager and window under a scoped palette;
    // AppearancePalette restores the previous application palette at the end of each pass.
    for (const bool dark : {false, true}) {
        AppearancePalette appearance(dark);
        EditorTestContext context;
        ScreenshotEditorManager manager(context.services());
        const QString path =
            saveImage(sampleScreenshot(QSize(1440, 900)), context.screenshotFolder() + QStringLiteral("/Shot.png"));
        manager.open(path, {});
        ScreenshotEditorWindow* window = manager.controller(path)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // A snapshot enables undo, the flashed message fills the status label and the inspector
        // opens, so the renders show all three; qWait(300) keeps the event loop running before the
        // grab.
        window->state().pushUndoSnapshot();
        window->state().flashSaveMessage(QStringLiteral("Downloaded"));
        window->state().toggleBackgroundInspector();
        QTest::qWait(300);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        saveRender(window->grab().toImage(), QStringLiteral("editor-with-inspector") + suffix);
        auto* toolbar = window->findChild<EditorToolbar*>();
        saveRender(toolbar->grab().toImage(), QStringLiteral("toolbar-actions") + suffix);

        EditorActionGroup* group = window->findChild<EditorActionGroup*>();
        QTest::mouseClick(group->button(EditorActionGroup::Action::rename), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().isFilenameFocused(); }));
        // One more round after focus arrives, before the popover is grabbed.
        QCoreApplication::processEvents();
        QWidget* popover = group->renamePopover()->window();
        EXPECT_EQ(clippedWidgets(popover), QStringList());
        saveRender(popover->grab().toImage(), QStringLiteral("rename-popover") + suffix);
        // Ends the rename so the popover closes before this pass's window and manager are
        // destroyed.
        window->state().cancelFileRename();
    }
}
