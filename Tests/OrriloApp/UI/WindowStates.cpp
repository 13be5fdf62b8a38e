/*
 * Drives Orrilo's windows into the states the tests read, using the same calls that a user's
 * actions or the app would make, then settles the event loop before handing back the widget or
 * visiting the state. Island and StatusBar return the widget to inspect. Editor walks one window
 * through its states in a fixed order, closing each popover before opening the next. Onboarding
 * shows its view from its constructor. Because every helper settles after a change, a caller can
 * read the result without waiting on its own.
 */
#include "WindowStates.h"

#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/Inspector/BackgroundInspectorPanel.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"
#include "UI/Island/Preview/MainPreview.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"
#include "UI/StatusBar/SymbolCircleButton.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace WindowStates {

void settle()
{
    // This runs a fixed number of passes over posted events and does not wait for timers that have
    // not fired yet, which is why the background inspector's slide-in is awaited with qWaitFor
    // instead.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

// Clicks with the left button and no modifiers at the widget's centre, in the widget's own
// coordinates.
void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

QWidget* Island::withScreenshots(const QStringList& names)
{
    for (const QString& name : names)
        fixture.addScreenshot(name);
    // Every screenshot is added before the island shows, so it opens on the full list.
    fixture.controller->show(std::nullopt);
    settle();
    return &fixture.panel();
}

QWidget* Island::empty()
{
    fixture.controller->show(std::nullopt);
    settle();
    return &fixture.panel();
}

QWidget* Island::withoutFolderAccess()
{
    // The first show opens the island on a readable folder. The folder is then deleted, and the
    // second show makes the island look again, which is when the folder-access card must appear.
    fixture.controller->show(std::nullopt);
    settle();
    QDir(fixture.library.folder).removeRecursively();
    fixture.controller->show(std::nullopt);
    settle();
    EXPECT_EQ(fixture.preview().content(), MainPreview::Content::folderAccess);
    return &fixture.panel();
}

QWidget* StatusBar::actionPopover()
{
    // Toggles only when there is no popover yet or it is hidden, so a call while it already shows
    // leaves it open.
    if (!controller->actionPopover() || !controller->actionPopover()->isShown())
        controller->togglePopover();
    settle();
    EXPECT_TRUE(controller->actionPopover()->isShown());
    return controller->actionPopover()->window();
}

QWidget* StatusBar::settingsPopover()
{
    // The settings button lives in the action popover's view, so that popover is opened first.
    actionPopover();
    tap(controller->actionView()->settingsButton());
    settle();
    EXPECT_TRUE(controller->settingsPopover()->isShown());
    return controller->settingsPopover()->window();
}

Editor::Editor()
{
    const QString screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(1440, 900));
    manager.open(screenshot, {});
    window = manager.controller(screenshot)->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
}

EditorActionGroup* Editor::actions() const { return window->findChild<EditorActionGroup*>(); }

void Editor::everyState(const std::function<void(const QString& state)>& visit)
{
    visit(QStringLiteral("editor toolbar"));
    // A click with the text tool opens a text box, with its bar above it.
    window->state().setTool(EditorTool::text);
    auto* canvas = window->findChild<EditorCanvasView*>();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    settle();
    visit(QStringLiteral("editor text bar"));
    window->state().setShowTextColorPopover(true);
    settle();
    visit(QStringLiteral("editor text color popover"));
    window->state().setShowTextColorPopover(false);
    // The text colour popover is closed and the inline text is cancelled before the tool changes,
    // so the later states show no leftover text box.
    window->state().cancelInlineText();
    window->state().setTool(EditorTool::rectangle);
    window->state().setShowColorPopover(true);
    settle();
    visit(QStringLiteral("editor color popover"));
    window->state().setShowColorPopover(false);
    window->state().setShowThicknessPopover(true);
    settle();
    visit(QStringLiteral("editor thickness popover"));
    window->state().setShowThicknessPopover(false);
    tap(actions()->button(EditorActionGroup::Action::background));
    // Once it has slid in.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* inspector = window->findChild<BackgroundInspectorPanel*>();
        return inspector && inspector->isVisible() && !inspector->graphicsEffect();
    }));
    visit(QStringLiteral("editor background inspector"));
    tap(actions()->button(EditorActionGroup::Action::rename));
    settle();
    visit(QStringLiteral("editor rename popover"));
}

// Members are built in declaration order, so `environment` is in place before `settings` opens its
// suite.
Onboarding::Onboarding(OrriloOnboardingStep step)
    : settings(*UserDefaults::suite(QStringLiteral("window.states")), std::nullopt,
               MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {})),
      view(QStringLiteral("Orrilo"), settings, step, {})
{
    view.show();
    settle();
}

} // namespace WindowStates
