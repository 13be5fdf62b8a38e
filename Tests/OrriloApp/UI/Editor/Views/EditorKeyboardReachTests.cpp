// The editor's popovers and background inspector from the keyboard alone: Tab and Shift+Tab walk
// their controls in reading order, each showing its ring; Space and Return act on the control the
// keyboard is on, arrows move along a row, and Escape closes and gives the keyboard back.
#include "ClippedWidgets.h"
#include "Editor/Interaction/EditorSelection.h"
#include "EditorViewFixture.h"
#include "GlyphContrast.h"
#include "KeyboardFocus.h"
#include "MarkPixels.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/FocusRing.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "UI/Editor/Views/Inspector/BackgroundInspectorPanel.h"
#include "UI/Editor/Views/Inspector/BackgroundPresetTile.h"
#include "UI/Editor/Views/Inspector/InspectorCheckBox.h"
#include "UI/Editor/Views/Inspector/InspectorSettingRow.h"
#include "UI/Editor/Views/TextBar/FloatingTextBar.h"
#include "UI/Editor/Views/TextBar/FloatingTextMenuButton.h"
#include "UI/Editor/Views/TextBar/FloatingTextToggle.h"
#include "UI/Editor/Views/TextBar/TextColorButton.h"
#include "UI/Editor/Views/TextBar/TextColorPopoverView.h"
#include "UI/Editor/Views/TextBar/TextColorSwatchButton.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/ColorPopoverView.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/EditorStyleGroup.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"
#include "UI/Editor/Views/Toolbar/FillPresetButton.h"
#include "UI/Editor/Views/Toolbar/PaletteSwatchButton.h"
#include "UI/Editor/Views/Toolbar/SharedColorPanel.h"
#include "UI/Editor/Views/Toolbar/ThicknessPopoverView.h"
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarCommands.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarThicknessButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test builds a fresh EditorViewFixture and starts with its window active, because the focus
// checks and key presses below go through QApplication's focus widget.
class KeyboardReach : public ::testing::Test
{
protected:
    KeyboardReach()
    {
        // Until the window is active no widget in it has the keyboard, so Tab and focus assertions
        // would act on nothing.
        fixture.window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    }

    EditorState& state() { return fixture.state(); }
    QWidget* window() { return fixture.window.get(); }
    EditorStyleGroup* style() { return fixture.toolbar()->styleGroup(); }
    BackgroundInspectorPanel* inspector()
    {
        // qobject_cast gives null if the root's inspector panel is of another type; the tests
        // assert on the result before using it.
        return qobject_cast<BackgroundInspectorPanel*>(fixture.root()->inspectorPanel());
    }
    // This is the first FloatingTextBar found under the window, or null if there is none; tests
    // check it is visible before relying on it.
    FloatingTextBar* textBar() { return window()->findChild<FloatingTextBar*>(); }

    // Presses Tab in `in` until `control` has the keyboard; whether it got there.
    static bool tabTo(QWidget* in, QWidget* control, bool backwards = false)
    {
        // The focus check comes before each press, so nothing is pressed if `control` already has
        // the keyboard. The cap of 80 ends the loop for a control outside the chain, and the
        // caller sees false.
        for (int press = 0; press < 80 && QApplication::focusWidget() != control; ++press)
            KeyboardFocus::pressTab(in, backwards);
        return QApplication::focusWidget() == control;
    }

    // A key on the control that has the keyboard, as the window system delivers it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        // When nothing has the keyboard, the key goes to the active window, as the B shortcut does
        // in the Escape test. The fixture is settled afterwards so assertions see the key's
        // effect.
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), key, modifiers);
        fixture.settle();
    }

    // Opens a popover from its toolbar button with the keyboard; its window once it holds the keyboard.
    QWidget* openFromKeyboard(QWidget* button, Popover* (EditorStyleGroup::*popover)() const)
    {
        // Any failure gives null so the caller can ASSERT on it. The popover is looked up through
        // the member pointer only after Space, so one helper serves both the colour and the
        // thickness popover.
        if (!tabTo(window(), button))
            return nullptr;
        press(Qt::Key_Space);
        Popover* opened = (style()->*popover)();
        // The popover must be shown and its window must become active: that is how a popover
        // taking the keyboard shows here.
        if (!opened || !opened->isShown() || !QTest::qWaitForWindowActive(opened->window()))
            return nullptr;
        return opened->window();
    }

    void selectAnnotation(const EditorAnnotation& annotation)
    {
        // The tool is cleared first, then the annotations are set before the selection, so the
        // selected id names an annotation already in the state. Colour and line width are then set
        // to the annotation's values.
        state().setTool(std::nullopt);
        state().setAnnotations({annotation});
        state().setSelectedAnnotationIDs({annotation.id});
        state().setSelectedAnnotationID(annotation.id);
        state().setSelectedColor(annotation.color);
        state().setLineWidth(annotation.lineWidth);
        fixture.settle();
    }

    EditorAnnotation textAnnotation()
    {
        // A black text annotation reading "Label" in the default text style, with its start and
        // end on one horizontal line.
        EditorAnnotation text;
        text.tool = EditorTool::text;
        text.start = QPointF(0.3, 0.4);
        text.end = QPointF(0.6, 0.4);
        text.text = QStringLiteral("Label");
        text.textStyle = EditorTextStyle();
        text.color = Qt::black;
        return text;
    }

    // Opens the text colour popover from the text bar with the keyboard: its window once it holds
    // the keyboard.
    QWidget* openTextColorFromKeyboard()
    {
        // The text bar's colour button has to be reached by Tab first; Space on it is what opens
        // the popover from the keyboard.
        if (!tabTo(window(), textBar()->colorButton()))
            return nullptr;
        press(Qt::Key_Space);
        // The popover's window is taken whether or not it opened; it is returned only if it
        // becomes active within the wait.
        QWidget* popover = textBar()->colorPopover()->window();
        return QTest::qWaitForWindowActive(popover) ? popover : nullptr;
    }

    // Hides the inspector and leaves the canvas without annotations, for the next appearance.
    void closeInspectorAndClear()
    {
        // The inspector is assumed open, so the toggle hides it. Waiting until its progress
        // reaches 0 lets the hide finish, so the next openInspector starts from fully closed.
        state().toggleBackgroundInspector();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.root()->inspectorProgress() <= 0; }, 3000));
        // The canvas is emptied and the selection cleared, so the next round of an appearance loop
        // starts from a bare canvas.
        state().setAnnotations({});
        state().selection().clearSelectedAnnotation();
        fixture.settle();
    }

    void openInspector()
    {
        // The wait is for progress to reach 1, so controls are at their final place before focus
        // is set or the window grabbed. The second settle runs after the wait completes.
        state().toggleBackgroundInspector();
        fixture.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.root()->inspectorProgress() >= 1; }, 3000));
        fixture.settle();
    }

    // The fixture is a member, so it is constructed before the constructor body activates its
    // window.
    EditorViewFixture fixture;
};

// Turns a list of any widget-subclass pointers into QList<QWidget*>, so lists of different control
// types can be joined and compared.
QList<QWidget*> widgets(const auto& list) { return QList<QWidget*>(list.begin(), list.end()); }

// Each of `controls` in turn, reached by the keyboard, is the one control that shows its ring.
void expectOneRingAtATime(QWidget* in, const QList<QWidget*>& controls)
{
    // Focus is set with the Tab reason, as a keyboard walk would set it, then events are processed
    // so the rings update. The ASSERT stops the walk at a control that cannot take the keyboard.
    // Every control in the list is then checked, so exactly one ring shows at a time.
    for (QWidget* control : controls) {
        SCOPED_TRACE(KeyboardFocus::describe(control).toStdString());
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control);
        for (QWidget* other : controls)
            EXPECT_EQ(FocusRing::isShown(other), other == control) << KeyboardFocus::describe(other).toStdString();
    }
    Q_UNUSED(in);
}

} // namespace

TEST_F(KeyboardReach, TheColourPopoverWalksPresetsSwatchesAndWellAndActsOnKeys)
{
    // With the rectangle tool the popover is expected to show fill presets, which is asserted once
    // it is open.
    state().setTool(EditorTool::rectangle);
    fixture.settle();
    QWidget* popover = openFromKeyboard(style()->colorButton(), &EditorStyleGroup::colorPopover);
    ASSERT_TRUE(popover);
    ColorPopoverView* view = style()->colorPopoverView();
    ASSERT_TRUE(view->showsFillPresets());

    // Reading order: the presets, the swatches row by row, the well; opened from the keyboard, the
    // first preset has it and shows so.
    QList<QWidget*> order = widgets(view->presetButtons()) + widgets(view->swatches());
    order.append(view->colorWell());
    // Opening from the keyboard puts it on the first preset.
    ASSERT_EQ(QApplication::focusWidget(), order.front());
    EXPECT_TRUE(FocusRing::isShown(order.front()));
    // The walk is expected to start after the control that has the keyboard and wrap round to it.
    // With order P0, P1, P2, swatches…, well, the forward walk is P1, P2, swatches…, well, P0. The
    // backward walk is the full order reversed, from the well down to P0.
    EXPECT_EQ(KeyboardFocus::tabStops(popover), order.mid(1) + order.mid(0, 1));
    QList<QWidget*> reversed(order.rbegin(), order.rend());
    EXPECT_EQ(KeyboardFocus::tabStops(popover, true), reversed);
    expectOneRingAtATime(popover, order);
    // No stop in the popover may be one that cannot be seen.
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(popover), QStringList());

    // Arrows move along a row and stop at its ends.
    struct Move
    {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    };
    const QList<PaletteSwatchButton*>& swatches = view->swatches();
    const QList<FillPresetButton*>& presets = view->presetButtons();
    // These moves fix the rows. The presets are one row of three: Right on preset 2 stays there.
    // Swatch 5 ends the first row and swatch 6 starts the next, so the first row holds six
    // swatches, and arrows never cross from one row to the next.
    for (const Move& move :
         {Move{presets[0], Qt::Key_Right, presets[1]}, Move{presets[1], Qt::Key_Right, presets[2]},
          Move{presets[2], Qt::Key_Right, presets[2]}, Move{presets[2], Qt::Key_Left, presets[1]},
          Move{swatches[0], Qt::Key_Left, swatches[0]}, Move{swatches[4], Qt::Key_Right, swatches[5]},
          Move{swatches[5], Qt::Key_Right, swatches[5]}, Move{swatches[6], Qt::Key_Right, swatches[7]},
          Move{swatches[6], Qt::Key_Left, swatches[6]}}) {
        SCOPED_TRACE(KeyboardFocus::describe(move.from).toStdString());
        // Focus is set directly and the key goes to the focused control, so each move is tested on
        // its own, independent of the previous one.
        move.from->setFocus(Qt::TabFocusReason);
        press(move.key);
        EXPECT_EQ(QApplication::focusWidget(), move.to);
        EXPECT_TRUE(FocusRing::isShown(move.to));
    }

    // Space and Return choose; the popover stays open.
    presets[1]->setFocus(Qt::TabFocusReason);
    // Space on preset 1 turns fill on at 0.22 opacity, and Return on preset 2 turns it off, so
    // both keys choose on presets. The same holds on swatches: Return on swatch 0 and Space on
    // swatch 4 each set the selected colour.
    press(Qt::Key_Space);
    EXPECT_TRUE(state().shapeFillEnabled());
    EXPECT_DOUBLE_EQ(state().shapeFillOpacity(), 0.22);
    presets[2]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_FALSE(state().shapeFillEnabled());
    swatches[0]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(state().selectedColor(), QColor(255, 59, 48));
    swatches[4]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(state().selectedColor(), QColor(0, 122, 255));
    // After four choices the popover is still open, unlike the text colour popover, which closes
    // on a choice.
    EXPECT_TRUE(style()->colorPopover()->isShown());

    // Escape closes it and gives the keyboard back to the colour button, ring and all.
    press(Qt::Key_Escape);
    // Both the popover and the state's flag for it must be closed.
    EXPECT_FALSE(style()->colorPopover()->isShown());
    EXPECT_FALSE(state().showColorPopover());
    // The keyboard's return to the colour button is waited for rather than read at once, since it
    // comes after the popover's window gives up being active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == style()->colorButton(); }, 2000));
    EXPECT_TRUE(FocusRing::isShown(style()->colorButton()));
}

TEST_F(KeyboardReach, ARunOfArrowsOnTheThicknessSliderIsOneUndoStep)
{
    // The arrow starts at width 5.
    const EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.1, 0.1}, {0.4, 0.4}, Qt::red, 5);
    selectAnnotation(arrow);
    QWidget* popover = openFromKeyboard(style()->thicknessButton(), &EditorStyleGroup::thicknessPopover);
    ASSERT_TRUE(popover);
    QSlider* slider = style()->thicknessPopoverView()->slider();
    // The slider is the popover's only stop and has the keyboard as soon as it opens.
    ASSERT_EQ(QApplication::focusWidget(), slider);
    EXPECT_TRUE(FocusRing::isShown(slider));
    EXPECT_EQ(KeyboardFocus::tabStops(popover), QList<QWidget*>{slider});
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(popover), QStringList());

    // Seven Right presses take the width from 5 to 12, one per press, yet leave a single undo
    // entry. The run is still open afterwards, which isAdjustingLineWidth reports.
    for (int step = 0; step < 7; ++step)
        press(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(state().annotations().first().lineWidth, 12);
    EXPECT_EQ(state().undoStack().size(), 1);
    EXPECT_TRUE(state().isAdjustingLineWidth());

    // Escape ends the run and closes the popover; the keyboard goes back to the thickness button.
    press(Qt::Key_Escape);
    EXPECT_FALSE(state().isAdjustingLineWidth());
    EXPECT_FALSE(style()->thicknessPopover()->isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == style()->thicknessButton(); }, 2000));

    // The next run is the next step; undo takes back one run at a time.
    popover = openFromKeyboard(style()->thicknessButton(), &EditorStyleGroup::thicknessPopover);
    ASSERT_TRUE(popover);
    // The second run: two Left presses give 10, then Home takes the slider to its minimum, 1. This
    // run adds the second undo entry.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Home);
    EXPECT_DOUBLE_EQ(state().annotations().first().lineWidth, 1);
    EXPECT_EQ(state().undoStack().size(), 2);
    // Escape ends the second run before undoing. The first undo returns to 12, the end of the
    // first run, and the second returns to the starting 5.
    press(Qt::Key_Escape);
    state().performUndo();
    fixture.settle();
    EXPECT_DOUBLE_EQ(state().annotations().first().lineWidth, 12);
    state().performUndo();
    fixture.settle();
    EXPECT_DOUBLE_EQ(state().annotations().first().lineWidth, 5);
}

TEST_F(KeyboardReach, TheTextColourPopoverTakesTheKeyboardOnlyWhenOpenedFromIt)
{
    selectAnnotation(textAnnotation());
    FloatingTextBar* bar = textBar();
    ASSERT_TRUE(bar && bar->isVisible());
    TextColorButton* button = bar->colorButton();
    // The text colour button is reached by Tab and shows its ring before opening; here Return
    // opens it.
    ASSERT_TRUE(tabTo(window(), button));
    EXPECT_TRUE(FocusRing::isShown(button));
    press(Qt::Key_Return);
    ASSERT_TRUE(state().showTextColorPopover());
    QWidget* popover = bar->colorPopover()->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover));

    TextColorPopoverView* view = bar->colorPopoverView();
    // This popover has no fill presets: its order is the swatches and then the well.
    QList<QWidget*> order = widgets(view->swatches());
    order.append(view->colorWell());
    ASSERT_EQ(QApplication::focusWidget(), order.front());
    EXPECT_TRUE(FocusRing::isShown(order.front()));
    EXPECT_EQ(KeyboardFocus::tabStops(popover), order.mid(1) + order.mid(0, 1));
    expectOneRingAtATime(popover, order);
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(popover), QStringList());
    // Right from swatch 1 reaches swatch 2, the one Space then chooses.
    view->swatches()[1]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), view->swatches()[2]);

    // A swatch chooses and closes; the keyboard is back on the text colour button.
    press(Qt::Key_Space);
    // Choosing swatch 2 colours the annotation with palette entry 2, so the swatches follow the
    // palette's order; the choice also closes the popover.
    EXPECT_EQ(state().annotations().first().color, EditorState::palette()[2]);
    EXPECT_FALSE(bar->colorPopover()->isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }, 2000));

    // Escape closes it without a choice, the keyboard back on the button again.
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover));
    press(Qt::Key_Escape);
    EXPECT_FALSE(bar->colorPopover()->isShown());
    EXPECT_FALSE(state().showTextColorPopover());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }, 2000));

    // Opened with the pointer, it asks to leave the keyboard where it is.
    button->clearFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    fixture.settle();
    ASSERT_TRUE(bar->colorPopover()->isShown());
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(KeyboardReach, TheInspectorWalksInReadingOrderAndItsControlsTakeSpaceAndReturnFirst)
{
    // A selected text annotation: Return would otherwise open it for editing.
    selectAnnotation(textAnnotation());
    // The automatic style starts off, so Return on its switch later is expected to turn it on.
    state().setBackgroundAutoStyleEnabled(false);
    openInspector();
    BackgroundInspectorPanel* panel = inspector();
    ASSERT_TRUE(panel);
    // Reading order: the background switch, the automatic switch, the padding, radius and shadow
    // sliders (each found inside its row), then the gradient tiles and the solid tiles.
    QList<QWidget*> order{panel->backgroundToggle(), panel->automaticToggle()};
    for (InspectorSettingRow* row : {panel->paddingRow(), panel->radiusRow(), panel->shadowRow()})
        order.append(row->findChild<QSlider*>());
    order += widgets(panel->gradientTiles()) + widgets(panel->solidTiles());

    // The inspector's stops follow each other in reading order in the window's walk.
    const QList<QWidget*> stops = KeyboardFocus::tabStops(window());
    const qsizetype first = stops.indexOf(order.front());
    ASSERT_GE(first, 0);
    // The slice of the window's walk starting at the first switch must equal the whole order, so
    // no other stop falls between the inspector's controls.
    EXPECT_EQ(stops.mid(first, order.size()), order);
    expectOneRingAtATime(window(), order);

    // Space and Return act on the control before the editor's shortcuts see them.
    panel->backgroundToggle()->setFocus(Qt::TabFocusReason);
    const bool backgroundWas = state().backgroundEnabled();
    press(Qt::Key_Space);
    EXPECT_NE(state().backgroundEnabled(), backgroundWas);
    // Return on a tile selects its preset and must not also open the selected text annotation for
    // editing, which Return does when no control takes it first.
    BackgroundPresetTile* tile = panel->gradientTiles()[2];
    tile->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(state().selectedBackgroundPresetID(), tile->preset().id);
    EXPECT_FALSE(state().inlineTextAnchor().has_value());
    panel->automaticToggle()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_TRUE(state().backgroundAutoStyleEnabled());
    EXPECT_FALSE(state().inlineTextAnchor().has_value());
    // The automatic style is turned back off after the Return test.
    state().setBackgroundAutoStyleEnabled(false);
    fixture.settle();

    // Arrows move along a row of tiles; on a slider they change its value.
    const QList<BackgroundPresetTile*>& tiles = panel->gradientTiles();
    // Right from tile 0 reaches tile 1, and Right on tile 3 stays there, so tile 3 ends its row.
    tiles[0]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), tiles[1]);
    tiles[3]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), tiles[3]);
    QSlider* padding = panel->paddingRow()->findChild<QSlider*>();
    padding->setFocus(Qt::TabFocusReason);
    // On the padding slider, Right raises the padding instead of moving the keyboard.
    const double paddingWas = state().canvasPadding();
    press(Qt::Key_Right);
    EXPECT_GT(state().canvasPadding(), paddingWas);

    // The editor's own keys still work from there: B hides the inspector as Escape does.
    press(Qt::Key_B);
    // B still reaches the editor's shortcut while the padding slider has the keyboard.
    EXPECT_FALSE(state().showBackgroundInspector());
}

TEST_F(KeyboardReach, EscapeHidesTheInspectorAndGivesTheKeyboardBack)
{
    EditorActionGroup* actions = window()->findChild<EditorActionGroup*>();
    ASSERT_TRUE(actions);
    // The toolbar's background switch: the control the keyboard should return to once the
    // inspector hides.
    ToolbarIconButton* background = actions->button(EditorActionGroup::Action::background);

    // From the toolbar's background switch: Return opens the inspector, Tab goes in, Escape comes back.
    ASSERT_TRUE(tabTo(window(), background));
    // Return on the switch opens the inspector. The wait for full progress comes before tabbing,
    // so the inspector's controls are in the walk.
    press(Qt::Key_Return);
    ASSERT_TRUE(state().showBackgroundInspector());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.root()->inspectorProgress() >= 1; }, 3000));
    ASSERT_TRUE(tabTo(window(), inspector()->backgroundToggle()));
    // Escape from inside the inspector hides it and puts the keyboard back on the switch that
    // opened it, with its ring.
    press(Qt::Key_Escape);
    EXPECT_FALSE(state().showBackgroundInspector());
    EXPECT_EQ(QApplication::focusWidget(), background);
    EXPECT_TRUE(FocusRing::isShown(background));

    // Opened with its key while nothing had the keyboard: back to the window itself.
    background->clearFocus();
    // With nothing focused, press sends B to the active window, so the shortcut opens the
    // inspector without any control to return to. After Escape no widget has the keyboard, but the
    // window stays active.
    press(Qt::Key_B);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.root()->inspectorProgress() >= 1; }, 3000));
    ASSERT_TRUE(tabTo(window(), inspector()->gradientTiles()[0]));
    press(Qt::Key_Escape);
    EXPECT_FALSE(state().showBackgroundInspector());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), window());
}

TEST_F(KeyboardReach, NoStopOfTheEditorWindowIsInvisible)
{
    selectAnnotation(textAnnotation());
    state().setBackgroundAutoStyleEnabled(false);
    openInspector();
    ASSERT_TRUE(textBar()->isVisible());
    // The text bar and the inspector are both on screen here, so their stops are counted too.
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(window()), QStringList());
}

TEST_F(KeyboardReach, PopoversRenderWithTheirRingInBothAppearances)
{
    for (const bool dark : {false, true}) {
        // The appearance object lives for one round of the loop; each round repeats every render
        // in one look.
        DarkAppearance appearance(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        state().setTool(EditorTool::rectangle);
        // Each round starts with the same tool and colour, so both looks show the same state.
        state().setSelectedColor(QColor(255, 59, 48));
        fixture.settle();
        QWidget* popover = openFromKeyboard(style()->colorButton(), &EditorStyleGroup::colorPopover);
        ASSERT_TRUE(popover);
        // clippedWidgets must find no control cut off in the open popover.
        EXPECT_EQ(clippedWidgets(popover), QStringList());
        saveRender(popover->grab().toImage(), QStringLiteral("editor-color-popover-focus-preset-") + look);
        style()->colorPopoverView()->swatches()[0]->setFocus(Qt::TabFocusReason);
        fixture.settle();
        saveRender(popover->grab().toImage(), QStringLiteral("editor-color-popover-focus-swatch-") + look);
        style()->colorPopoverView()->colorWell()->setFocus(Qt::TabFocusReason);
        fixture.settle();
        saveRender(popover->grab().toImage(), QStringLiteral("editor-color-popover-focus-well-") + look);
        // Each popover is closed with Escape before the next one is opened from its own button.
        press(Qt::Key_Escape);

        popover = openFromKeyboard(style()->thicknessButton(), &EditorStyleGroup::thicknessPopover);
        ASSERT_TRUE(popover);
        saveRender(popover->grab().toImage(), QStringLiteral("editor-thickness-popover-focus-") + look);
        press(Qt::Key_Escape);

        // A text annotation is selected so the text bar and its colour button appear.
        selectAnnotation(textAnnotation());
        popover = openTextColorFromKeyboard();
        ASSERT_TRUE(popover);
        textBar()->colorPopoverView()->swatches()[3]->setFocus(Qt::TabFocusReason);
        fixture.settle();
        saveRender(popover->grab().toImage(), QStringLiteral("editor-text-color-popover-focus-") + look);
        press(Qt::Key_Escape);

        // Grabbed as the window system shows it: the sliders' fade is drawn there.
        state().setBackgroundAutoStyleEnabled(false);
        openInspector();
        inspector()->gradientTiles()[1]->setFocus(Qt::TabFocusReason);
        fixture.settle();
        saveRender(window()->grab().toImage(), QStringLiteral("editor-inspector-focus-tile-") + look);
        inspector()->automaticToggle()->setFocus(Qt::TabFocusReason);
        fixture.settle();
        saveRender(window()->grab().toImage(), QStringLiteral("editor-inspector-focus-switch-") + look);
        inspector()->radiusRow()->findChild<QSlider*>()->setFocus(Qt::TabFocusReason);
        fixture.settle();
        saveRender(window()->grab().toImage(), QStringLiteral("editor-inspector-focus-slider-") + look);
        ASSERT_TRUE(tabTo(window(), textBar()->colorButton()));
        saveRender(window()->grab().toImage(), QStringLiteral("editor-text-bar-focus-") + look);
        // This leaves the canvas empty and the inspector closed, so the dark round starts as the
        // light one did.
        closeInspectorAndClear();
    }
}

TEST_F(KeyboardReach, AClickOnTheCanvasTakesTheKeyboardOffAToolbarButtonSoReturnEditsTextAgain)
{
    const EditorAnnotation text = textAnnotation();
    selectAnnotation(text);
    // The keyboard is put on a toolbar button that would take Return, with its ring showing.
    ASSERT_TRUE(tabTo(window(), style()->colorButton()));
    ASSERT_TRUE(FocusRing::isShown(style()->colorButton()));

    // The click lands 8 pixels in from the canvas's top-left corner. The keyboard must then leave
    // the button and its ring must hide.
    QTest::mouseClick(fixture.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    fixture.settle();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(FocusRing::isShown(style()->colorButton()));

    // With the text selected again, Return opens it for editing as the shortcut says.
    selectAnnotation(text);
    press(Qt::Key_Return);
    EXPECT_TRUE(state().inlineTextAnchor().has_value());
    // Return opens the text for editing, and it must not have opened the colour popover from the
    // button that had the keyboard earlier.
    EXPECT_FALSE(state().showColorPopover());
}

namespace {

// The keyboard on `focused` and the choice on `chosen`, two cells of one choice in `window`: the
// keyboard's ring reads against what lies around the cell, and its colour is not the chosen ring's.
void expectRingApartFromChoice(EditorViewFixture& fixture, QWidget* window, QWidget* focused, QWidget* chosen,
                               const std::function<void(QWidget*)>& choose, const QString& render)
{
    SCOPED_TRACE(render.toStdString());
    // Three grabs are compared. `both` has the keyboard on `focused` and the choice on `chosen`.
    // `choiceElsewhere` drops the keyboard. `choiceHere` moves the choice onto `focused`. The
    // first pair's difference is the keyboard's ring, and the second pair's is the chosen ring,
    // both drawn on the same cell.
    choose(chosen);
    focused->setFocus(Qt::TabFocusReason);
    fixture.settle();
    ASSERT_TRUE(FocusRing::isShown(focused));
    const QImage both = window->grab().toImage();
    // Only the grab with both rings is saved as a render.
    saveRender(both, render);
    focused->clearFocus();
    fixture.settle();
    const QImage choiceElsewhere = window->grab().toImage();
    choose(focused);
    fixture.settle();
    const QImage choiceHere = window->grab().toImage();

    // The cell's rectangle in window coordinates, grown 8 pixels on each side so a ring drawn
    // outside the cell counts. A 24×24 cell at (10, 10) gives a rectangle at (2, 2), 40×40.
    const QRect around = QRect(focused->mapTo(window, QPoint(0, 0)), focused->size()).adjusted(-8, -8, 8, 8);
    const MarkPixels::Mark ring = MarkPixels::between(choiceElsewhere, both, around);
    const MarkPixels::Mark chosenRing = MarkPixels::between(choiceElsewhere, choiceHere, around);
    // Either difference being empty would leave no ring colour to compare, so both must exist
    // before the checks below.
    ASSERT_GT(ring.pixels, 0);
    ASSERT_GT(chosenRing.pixels, 0);
    EXPECT_GE(ring.contrast, 3.0) << ring.color.name().toStdString();
    // Told apart by their lightness, not by hue alone.
    EXPECT_GE(GlyphContrast::ratio(ring.color, chosenRing.color), 2.0)
        << ring.color.name().toStdString() << " " << chosenRing.color.name().toStdString();
}

} // namespace

TEST_F(KeyboardReach, TheKeyboardsRingOnACellIsToldApartFromTheChosenCell)
{
    // A colour cell is either a toolbar palette swatch or a text colour swatch. Its colour is read
    // from whichever cast succeeds and set as the selected colour.
    const auto chooseColor = [this](QWidget* cell) {
        const QColor color = qobject_cast<PaletteSwatchButton*>(cell)
                                 ? qobject_cast<PaletteSwatchButton*>(cell)->color()
                                 : qobject_cast<TextColorSwatchButton*>(cell)->color();
        state().setSelectedColor(color);
        fixture.settle();
    };
    const auto choosePreset = [this](QWidget* cell) {
        // A fill preset is chosen by applying it through ToolbarCommands to the state, not by
        // pressing its button.
        ToolbarCommands::applyShapeFillPreset(state(), qobject_cast<FillPresetButton*>(cell)->preset());
        fixture.settle();
    };
    const auto chooseTile = [this](QWidget* cell) {
        state().setSelectedBackgroundPresetID(qobject_cast<BackgroundPresetTile*>(cell)->preset().id);
        fixture.settle();
    };
    for (const bool dark : {false, true}) {
        DarkAppearance appearance(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");

        state().setTool(EditorTool::rectangle);
        fixture.settle();
        QWidget* popover = openFromKeyboard(style()->colorButton(), &EditorStyleGroup::colorPopover);
        ASSERT_TRUE(popover);
        ColorPopoverView* colors = style()->colorPopoverView();
        // In every pair the focused cell and the chosen cell differ: swatches 0 and 3, presets 0
        // and 2, text swatches 1 and 5, and tiles 2 and 1.
        expectRingApartFromChoice(fixture, popover, colors->swatches()[0], colors->swatches()[3], chooseColor,
                                  QStringLiteral("editor-color-popover-focus-apart-from-chosen-swatch-") + look);
        expectRingApartFromChoice(fixture, popover, colors->presetButtons()[0], colors->presetButtons()[2],
                                  choosePreset,
                                  QStringLiteral("editor-color-popover-focus-apart-from-chosen-preset-") + look);
        press(Qt::Key_Escape);

        selectAnnotation(textAnnotation());
        popover = openTextColorFromKeyboard();
        ASSERT_TRUE(popover);
        TextColorPopoverView* textColors = textBar()->colorPopoverView();
        expectRingApartFromChoice(fixture, popover, textColors->swatches()[1], textColors->swatches()[5], chooseColor,
                                  QStringLiteral("editor-text-color-popover-focus-apart-from-chosen-") + look);
        press(Qt::Key_Escape);

        state().setBackgroundAutoStyleEnabled(false);
        openInspector();
        const QList<BackgroundPresetTile*>& tiles = inspector()->gradientTiles();
        expectRingApartFromChoice(fixture, window(), tiles[2], tiles[1], chooseTile,
                                  QStringLiteral("editor-inspector-focus-apart-from-chosen-tile-") + look);
        // The inspector closes and the canvas clears before the next round.
        closeInspectorAndClear();
    }
}

TEST_F(KeyboardReach, EscapeInTheCustomColourPanelGivesTheKeyboardBackToCustom)
{
    // Each case names itself for the trace, opens its popover from the keyboard, and gives a
    // getter that reads the popover again after the panel closes.
    struct Case
    {
        const char* name;
        // Opens the popover from the keyboard: its window and its Custom well.
        std::function<std::pair<QWidget*, EditorColorWell*>()> open;
        std::function<Popover*()> popover;
    };
    const Case cases[] = {
        {"toolbar colour popover",
         [this]() -> std::pair<QWidget*, EditorColorWell*> {
             QWidget* popover = openFromKeyboard(style()->colorButton(), &EditorStyleGroup::colorPopover);
             return {popover, style()->colorPopoverView()->colorWell()};
         },
         [this] { return style()->colorPopover(); }},
        {"text colour popover",
         [this]() -> std::pair<QWidget*, EditorColorWell*> {
             selectAnnotation(textAnnotation());
             QWidget* popover = openTextColorFromKeyboard();
             // The well is read only when the popover opened, so a failed open gives a null pair
             // and the ASSERT below stops the case.
             return {popover, popover ? textBar()->colorPopoverView()->colorWell() : nullptr};
         },
         [this] { return textBar()->colorPopover(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto [popover, well] = test.open();
        ASSERT_TRUE(popover);
        // The Custom well is reached by Tab inside the popover; Space on it opens the shared
        // colour dialog, which must become active.
        ASSERT_TRUE(tabTo(popover, well));
        press(Qt::Key_Space);
        QColorDialog* panel = SharedColorPanel::shared().dialog();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        fixture.settle();

        // One Escape closes the dialog but not the popover. The popover's window must become
        // active again with the keyboard on the well. A second Escape then closes the popover.
        press(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000));
        EXPECT_TRUE(test.popover()->isShown());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == popover && QApplication::focusWidget() == well; }, 3000))
            << KeyboardFocus::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(FocusRing::isShown(well));
        press(Qt::Key_Escape);
        EXPECT_FALSE(test.popover()->isShown());
    }
}

TEST_F(KeyboardReach, TheTextBarFollowsTheTextBoxInTheTabChainAndTakesItsRingAlong)
{
    const EditorAnnotation text = textAnnotation();
    selectAnnotation(text);
    FloatingTextBar* bar = textBar();
    ASSERT_TRUE(bar && bar->isVisible());
    // The bar's controls in their expected Tab order.
    const QList<QWidget*> barControls{bar->colorButton(), bar->fontMenu(),     bar->sizeMenu(),
                                      bar->boldToggle(),  bar->italicToggle(), bar->alignmentMenu()};

    // Tab goes along the whole toolbar first, then through the bar's controls in a row.
    // From the window's first stop round to it again.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    // Nothing has the keyboard here, and the bar's six controls must follow one another in this
    // order in the window's walk.
    const QList<QWidget*> stops = KeyboardFocus::tabStops(window());
    const qsizetype first = stops.indexOf(barControls.front());
    ASSERT_GE(first, 0);
    EXPECT_EQ(stops.mid(first, barControls.size()), barControls);
    QWidget* lastOfToolbar = nullptr;
    // Every toolbar stop must come before the bar's first control; the loop leaves `lastOfToolbar`
    // on the last toolbar stop in the walk, used later to test the step into the text box.
    for (qsizetype index = 0; index < stops.size(); ++index) {
        if (!fixture.toolbar()->isAncestorOf(stops[index]))
            continue;
        EXPECT_LT(index, first) << KeyboardFocus::describe(stops[index]).toStdString();
        lastOfToolbar = stops[index];
    }
    ASSERT_TRUE(lastOfToolbar);

    // A ring moves with the bar when the bar moves.
    ASSERT_TRUE(tabTo(window(), bar->boldToggle()));
    ASSERT_TRUE(FocusRing::isShown(bar->boldToggle()));
    // The ring is a separate child widget named "FocusRing", so it is searched for by name and
    // must be moved when the control it surrounds moves.
    const auto shownRing = [this]() -> QWidget* {
        for (QWidget* ring : window()->findChildren<QWidget*>(QStringLiteral("FocusRing")))
            if (ring->isVisible())
                return ring;
        return nullptr;
    };
    const auto ringAroundBold = [&] {
        // The expected ring is the bold toggle's rectangle in window coordinates, grown by
        // FocusRing::outset on each side.
        const QRect bold(bar->boldToggle()->mapTo(window(), QPoint(0, 0)), bar->boldToggle()->size());
        return bold.adjusted(-FocusRing::outset, -FocusRing::outset, FocusRing::outset, FocusRing::outset);
    };
    ASSERT_TRUE(shownRing());
    EXPECT_EQ(shownRing()->geometry(), ringAroundBold());
    const QPoint barWas = bar->mapTo(window(), QPoint(0, 0));
    EditorAnnotation moved = text;
    // Both ends move by the same offset. The bar must move, the keyboard must stay on bold, and
    // the ring's geometry must match bold's new place.
    moved.start += QPointF(0.1, 0.3);
    moved.end += QPointF(0.1, 0.3);
    state().setAnnotations({moved});
    fixture.settle();
    ASSERT_NE(bar->mapTo(window(), QPoint(0, 0)), barWas);
    ASSERT_EQ(QApplication::focusWidget(), bar->boldToggle());
    ASSERT_TRUE(shownRing());
    EXPECT_EQ(shownRing()->geometry(), ringAroundBold());
    saveRender(window()->grab().toImage(), QStringLiteral("editor-text-bar-moved-with-ring-light"));

    // Typing into the text box: the box is the stop right after the toolbar, the bar's first
    // control the stop right after the box.
    bar->boldToggle()->clearFocus();
    // With focus cleared and the text selected, Return opens the text for editing and puts the
    // keyboard in the InlineEditingTextView.
    press(Qt::Key_Return);
    auto* textView = qobject_cast<InlineEditingTextView*>(QApplication::focusWidget());
    ASSERT_TRUE(textView);
    // Tab from the last toolbar stop lands in the text box, and Shift+Tab from the bar's colour
    // button lands there too, so the box sits between the toolbar and the bar.
    lastOfToolbar->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), textView)
        << KeyboardFocus::describe(QApplication::focusWidget()).toStdString();
    bar->colorButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), textView)
        << KeyboardFocus::describe(QApplication::focusWidget()).toStdString();
}
