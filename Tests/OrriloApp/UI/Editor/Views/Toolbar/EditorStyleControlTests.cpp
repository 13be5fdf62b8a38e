/*
 * Drives the editor toolbar's style group, made of the colour chip and the thickness button,
 * through an editor view fixture that holds the editor state and its views. The StyleControls
 * fixture opens a popover by clicking its button and settling, then reads the popover view back
 * from the style group. Tests check both directions: state changes show in the popovers, and
 * clicks in them reach the state, the undo stack and the log. dragSlider sends raw mouse events so
 * a press, a run of moves and a release form one gesture on the thickness slider. Renders of both
 * popovers are saved in light and dark appearances.
 */
#include "ClippedWidgets.h"
#include "EditorViewFixture.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "UI/Editor/Views/Toolbar/ColorPopoverView.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/EditorStyleGroup.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"
#include "UI/Editor/Views/Toolbar/FillPresetButton.h"
#include "UI/Editor/Views/Toolbar/PaletteSwatchButton.h"
#include "UI/Editor/Views/Toolbar/SharedColorPanel.h"
#include "UI/Editor/Views/Toolbar/ThicknessPopoverView.h"
#include "UI/Editor/Views/Toolbar/ThicknessPreview.h"
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarThicknessButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh fixture, plus shortcuts to its state and to the toolbar's style group.
class StyleControls : public ::testing::Test
{
protected:
    EditorState& state() { return fixture.state(); }
    EditorStyleGroup* style() { return fixture.toolbar()->styleGroup(); }

    // Clicks the chip and settles before reading the view, so the popover has been built and
    // shown; tests assert on the result rather than assume it opened.
    ColorPopoverView* openColorPopover()
    {
        QTest::mouseClick(style()->colorButton(), Qt::LeftButton);
        fixture.settle();
        return style()->colorPopoverView();
    }

    ThicknessPopoverView* openThicknessPopover()
    {
        QTest::mouseClick(style()->thicknessButton(), Qt::LeftButton);
        fixture.settle();
        return style()->thicknessPopoverView();
    }

    // Linear search over the view's preset buttons; returns nullptr when no button has that
    // preset.
    FillPresetButton* preset(ColorPopoverView* view, ShapeFillPreset which)
    {
        for (FillPresetButton* button : view->presetButtons())
            if (button->preset() == which)
                return button;
        return nullptr;
    }

    // Selects one annotation in selection mode, as a click on it would.
    void select(const EditorAnnotation& annotation)
    {
        // Clears the tool first so the state is in selection mode, then sets both the selection
        // set and the single selected ID, and copies the annotation's colour and width into the
        // state so the toolbar shows its style.
        state().setTool(std::nullopt);
        state().setSelectedAnnotationIDs({annotation.id});
        state().setSelectedAnnotationID(annotation.id);
        state().setSelectedColor(annotation.color);
        state().setLineWidth(annotation.lineWidth);
        fixture.settle();
    }

    EditorViewFixture fixture;
};

// Drags the slider's handle with the pointer, through the given widths.
void dragSlider(QSlider* slider, const QList<double>& widths)
{
    // The option is filled by hand from the slider's orientation, range and value so that the
    // style places the handle and groove where the slider itself draws them.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    // Maps a width to the x of the handle's centre: width times sliderSteps is a slider value, its
    // fraction of the range scales the travel span (groove width less handle width), and half a
    // handle is added from the groove's left edge; the minimum lands at groove.left + handle/2 and
    // the maximum at groove.left + span + handle/2.
    auto xFor = [&](double width) {
        const int span = groove.width() - handle.width();
        return groove.left() + handle.width() / 2.0
               + span * (width * ThicknessPopoverView::sliderSteps - slider->minimum())
                     / double(slider->maximum() - slider->minimum());
    };
    // The press starts on the handle's centre so the slider drags the handle rather than treating
    // the press as a click on the groove.
    QPointF at = handle.center();
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        // The event's button is always the left one; the held buttons differ, left during press
        // and moves and none on release.
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    for (const double width : widths) {
        at = QPointF(xFor(width), handle.center().y());
        send(QEvent::MouseMove, Qt::LeftButton);
        // Handles each move before the next, so the drag passes through every listed width.
        QApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
}

} // namespace

// Opening sets the state flag, shows the popover and marks the chip as selected.
TEST_F(StyleControls, TheColourChipOpensItsPopoverAndAClickOutsideClosesIt)
{
    ColorPopoverView* view = openColorPopover();
    ASSERT_TRUE(view);
    EXPECT_TRUE(state().showColorPopover());
    EXPECT_TRUE(style()->colorPopover()->isShown());
    EXPECT_TRUE(style()->colorButton()->isSelected());

    // Choices keep it open.
    QTest::mouseClick(view->swatches()[4], Qt::LeftButton);
    // Swatch and preset clicks are choices inside the popover and must not count as clicks outside
    // it.
    QTest::mouseClick(preset(view, ShapeFillPreset::transparent), Qt::LeftButton);
    fixture.settle();
    EXPECT_TRUE(style()->colorPopover()->isShown());

    // The chip closes it again: the press that closes it does not reopen it.
    QTest::mouseClick(style()->colorButton(), Qt::LeftButton);
    fixture.settle();
    EXPECT_FALSE(state().showColorPopover());
    EXPECT_FALSE(style()->colorPopover()->isShown());

    // A second opening, to check the other way of closing: a click on the canvas, which closes
    // asynchronously, hence the wait of up to one second.
    openColorPopover();
    QTest::mouseClick(fixture.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !style()->colorPopover()->isShown(); }, 1000));
    fixture.settle();
    EXPECT_FALSE(state().showColorPopover());
}

// Fill presets appear only for shape tools: an arrow hides them, an ellipse shows them and makes
// the popover taller.
TEST_F(StyleControls, FillPresetsShowForShapesAndHighlightTheActiveOne)
{
    state().setTool(EditorTool::arrow);
    ColorPopoverView* view = openColorPopover();
    EXPECT_FALSE(view->showsFillPresets());
    const QSize withoutPresets = view->size();
    state().setTool(EditorTool::ellipse);
    fixture.settle();
    EXPECT_TRUE(view->showsFillPresets());
    EXPECT_GT(view->height(), withoutPresets.height());

    struct Case
    {
        bool enabled;
        double opacity;
        ShapeFillPreset highlighted;
    };
    // The highlight follows the fill state: fill off means no fill whatever the opacity, and with
    // fill on, opacity 0.94 still counts as transparent while 0.95 counts as fill.
    for (const Case& testCase :
         {Case{false, 1, ShapeFillPreset::noFill}, Case{true, 0.94, ShapeFillPreset::transparent},
          Case{true, 0.95, ShapeFillPreset::fill}}) {
        state().setShapeFillEnabled(testCase.enabled);
        state().setShapeFillOpacity(testCase.opacity);
        fixture.settle();
        for (FillPresetButton* button : view->presetButtons())
            EXPECT_EQ(button->isHighlighted(), button->preset() == testCase.highlighted);
    }

    // Two clicks in a row: the last one decides the highlight and turns fill off, and the opacity
    // reads 0.22 afterwards.
    QTest::mouseClick(preset(view, ShapeFillPreset::transparent), Qt::LeftButton);
    QTest::mouseClick(preset(view, ShapeFillPreset::noFill), Qt::LeftButton);
    fixture.settle();
    EXPECT_FALSE(state().shapeFillEnabled());
    EXPECT_DOUBLE_EQ(state().shapeFillOpacity(), 0.22);
    EXPECT_TRUE(preset(view, ShapeFillPreset::noFill)->isHighlighted());
}

TEST_F(StyleControls, APaletteColourRecolorsTheSelectionOnlyWhenItDiffers)
{
    // The box's blue equals swatch 4, so clicking that swatch is not a change.
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.4, 0.4}, QColor(0, 122, 255));
    state().setAnnotations({box});
    select(box);
    ColorPopoverView* view = openColorPopover();
    ASSERT_EQ(view->swatches().size(), 9);
    // Blue is the annotation's colour already: nothing is recorded.
    QTest::mouseClick(view->swatches()[4], Qt::LeftButton);
    fixture.settle();
    EXPECT_TRUE(state().undoStack().isEmpty());
    EXPECT_FALSE(fixture.context.loggedMessages().join('\n').contains(QStringLiteral("color changed")));
    EXPECT_TRUE(view->swatches()[4]->isRinged());

    // Swatch 0's red differs: one undo entry, one log line naming the box, the ring moves to
    // swatch 0 and the chip takes the new colour.
    QTest::mouseClick(view->swatches()[0], Qt::LeftButton);
    fixture.settle();
    EXPECT_EQ(state().undoStack().size(), 1);
    EXPECT_EQ(state().annotations().first().color, QColor(255, 59, 48));
    EXPECT_TRUE(fixture.context.loggedMessages().contains(QStringLiteral("color changed for ") + box.label()));
    EXPECT_TRUE(view->swatches()[0]->isRinged());
    EXPECT_FALSE(view->swatches()[4]->isRinged());
    EXPECT_EQ(style()->colorButton()->color(), QColor(255, 59, 48));
}

// The well hands the editor's colour to the shared panel; alpha is turned off because the palette
// colours are opaque.
TEST_F(StyleControls, TheColourWellOpensTheSharedPanelWithoutOpacityAndItsColoursApply)
{
    ColorPopoverView* view = openColorPopover();
    EditorColorWell* well = view->colorWell();
    QTest::mouseClick(well, Qt::LeftButton);
    SharedColorPanel& panel = SharedColorPanel::shared();
    ASSERT_TRUE(panel.dialog());
    EXPECT_TRUE(panel.dialog()->isVisible());
    EXPECT_EQ(panel.activeWell(), well);
    EXPECT_FALSE(panel.dialog()->testOption(QColorDialog::ShowAlphaChannel));

    // A drag through the panel sends a stream of colours; each one is a colour choice.
    const QColor teal(20, 150, 140);
    // Two colours in a row stand for a drag; only the last one must remain, and a colour off the
    // palette rings no swatch.
    panel.dialog()->setCurrentColor(QColor(20, 150, 100));
    panel.dialog()->setCurrentColor(teal);
    fixture.settle();
    EXPECT_EQ(state().selectedColor(), teal);
    EXPECT_EQ(style()->colorButton()->color(), teal);
    for (PaletteSwatchButton* swatch : view->swatches())
        EXPECT_FALSE(swatch->isRinged());

    // A palette choice shows in the well and in the panel.
    QTest::mouseClick(view->swatches()[1], Qt::LeftButton);
    fixture.settle();
    EXPECT_EQ(well->color(), QColor(255, 149, 0));
    EXPECT_EQ(panel.dialog()->currentColor(), QColor(255, 149, 0));
    // Clicking the well again gives the panel up.
    QTest::mouseClick(well, Qt::LeftButton);
    EXPECT_EQ(panel.activeWell(), nullptr);
    // After the well gives the panel up, colours set in the panel no longer reach the state, which
    // keeps the orange.
    panel.dialog()->setCurrentColor(Qt::gray);
    fixture.settle();
    EXPECT_EQ(state().selectedColor(), QColor(255, 149, 0));
    // The panel is a shared instance that outlives this fixture, so it is hidden here.
    panel.dialog()->hide();
}

// The popover normally closes on a click outside it; the colour panel it opened must not count as
// outside while its well holds the panel.
TEST_F(StyleControls, TheColourPopoverStaysOpenWhileItsColourPanelIsUp)
{
    ColorPopoverView* view = openColorPopover();
    Popover* popover = style()->colorPopover();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover->window()));

    // The well opens the panel, which takes the focus; clicks in the panel are not outside.
    QTest::mouseClick(view->colorWell(), Qt::LeftButton);
    QColorDialog* panel = SharedColorPanel::shared().dialog();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    // A click inside the panel, which the popover sees and must ignore.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    // The panel's colours still reach the editor: the popover has seen the focus move and the click.
    const QColor teal(20, 150, 140);
    panel->setCurrentColor(teal);
    fixture.settle();
    EXPECT_EQ(state().selectedColor(), teal);
    EXPECT_TRUE(popover->isShown());
    EXPECT_TRUE(state().showColorPopover());

    // Back in the popover, then a click outside it: it closes.
    popover->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover->window()));
    QTest::mouseClick(fixture.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popover->isShown(); }, 1000));
    fixture.settle();
    EXPECT_FALSE(state().showColorPopover());

    // A panel that another well holds is not this popover's: a click on it is outside.
    EditorColorWell other;
    // A well of no popover takes the shared panel, so the panel now belongs to no well in this
    // popover.
    SharedColorPanel::shared().activate(&other);
    ASSERT_EQ(SharedColorPanel::shared().activeWell(), &other);
    openColorPopover();
    ASSERT_TRUE(popover->isShown());
    // Now the same click on the panel counts as outside and closes the popover.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popover->isShown(); }, 1000));
    panel->hide();
}

// Uses the rectangle tool so both buttons are visible; each turn hovers, opens, checks the
// tooltip, then closes again so the next button starts with both popovers shut.
TEST_F(StyleControls, OpeningAPopoverHidesItsButtonsTooltip)
{
    state().setTool(EditorTool::rectangle);
    fixture.settle();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(style()->thicknessButton()),
                                    static_cast<QAbstractButton*>(style()->colorButton())}) {
        SCOPED_TRACE(button->objectName().toStdString());
        AppTooltip* tooltip = AppTooltip::of(button);
        ASSERT_TRUE(tooltip);
        // A synthetic enter event starts the tooltip's delayed show; the wait allows up to two
        // seconds for it to appear.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tooltip->isVisible(); }, 2000));
        QTest::mouseClick(button, Qt::LeftButton);
        fixture.settle();
        ASSERT_TRUE(state().showThicknessPopover() || state().showColorPopover());
        EXPECT_FALSE(tooltip->isVisible());
        // A show still pending would bring the tooltip back after the popover opened, so the
        // pending state is checked too.
        EXPECT_FALSE(tooltip->isShowPending());
        QTest::mouseClick(button, Qt::LeftButton);
        fixture.settle();
    }
}

// The slider works in integer steps from 100 to 2000, so a width is stored with step precision and
// 12 is checked within 0.2.
TEST_F(StyleControls, OneSliderDragIsOneUndoStep)
{
    const EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.1, 0.1}, {0.4, 0.4}, Qt::red, 5);
    state().setAnnotations({arrow});
    select(arrow);
    ThicknessPopoverView* view = openThicknessPopover();
    ASSERT_TRUE(view);
    EXPECT_TRUE(style()->thicknessPopover()->isShown());
    QSlider* slider = view->slider();
    EXPECT_EQ(slider->minimum(), 100);
    EXPECT_EQ(slider->maximum(), 2000);

    // Seven intermediate widths in one press-to-release drag must make one undo entry, and the
    // adjusting flag must be off once the drag ends.
    dragSlider(slider, {6, 7, 8, 9, 10, 11, 12});
    fixture.settle();
    EXPECT_EQ(state().undoStack().size(), 1);
    EXPECT_NEAR(state().annotations().first().lineWidth, 12, 0.2);
    EXPECT_FALSE(state().isAdjustingLineWidth());
    EXPECT_EQ(view->widthLabel()->text(), ThicknessPopoverView::widthLabelText(state().lineWidth()));
    EXPECT_DOUBLE_EQ(view->preview()->lineWidth(), state().lineWidth());
    // Undo returns the arrow to its width of 5 from before the drag.
    state().performUndo();
    fixture.settle();
    EXPECT_DOUBLE_EQ(state().annotations().first().lineWidth, 5);

    // Switching to a tool without a thickness control closes the popover.
    state().setTool(EditorTool::text);
    // The text tool has no thickness control, so syncing the context popovers closes the open
    // thickness popover.
    state().syncToolbarContextPopovers();
    fixture.settle();
    EXPECT_FALSE(state().showThicknessPopover());
    EXPECT_FALSE(style()->thicknessPopover()->isShown());
}

// The label rounds to whole pixels with halves going up: 4.49 gives 4, 4.5 gives 5, 19.99 gives
// 20.
TEST(ThicknessLabel, RoundsHalvesAwayFromZero)
{
    for (const auto& [width, text] : {std::pair{4.49, "4 px"}, {4.5, "5 px"}, {1.0, "1 px"}, {19.99, "20 px"}})
        EXPECT_EQ(ThicknessPopoverView::widthLabelText(width), QString::fromLatin1(text));
}

// Each appearance uses a rectangle with fill on, so the colour popover shows its presets; each
// popover is checked for clipped children, grabbed, then closed with its button before the next
// opens.
TEST_F(StyleControls, PopoversRenderInBothAppearances)
{
    for (const bool dark : {false, true}) {
        // The appearance applies for this turn of the loop.
        DarkAppearance appearance(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        state().setTool(EditorTool::rectangle);
        state().setShapeFillEnabled(true);
        state().setShapeFillOpacity(0.22);
        state().setSelectedColor(QColor(255, 59, 48));
        fixture.settle();
        openColorPopover();
        // An empty list means no child widget of the popover is clipped.
        EXPECT_EQ(clippedWidgets(style()->colorPopover()->window()), QStringList());
        saveRender(style()->colorPopover()->window()->grab().toImage(), QStringLiteral("editor-color-popover-") + look);
        QTest::mouseClick(style()->colorButton(), Qt::LeftButton);
        openThicknessPopover();
        EXPECT_EQ(clippedWidgets(style()->thicknessPopover()->window()), QStringList());
        saveRender(style()->thicknessPopover()->window()->grab().toImage(),
                   QStringLiteral("editor-thickness-popover-") + look);
        QTest::mouseClick(style()->thicknessButton(), Qt::LeftButton);
        fixture.settle();

        // Without the fill presets (a line tool) the popover shrinks to the palette.
        state().setTool(EditorTool::arrow);
        fixture.settle();
        openColorPopover();
        EXPECT_EQ(clippedWidgets(style()->colorPopover()->window()), QStringList());
        saveRender(style()->colorPopover()->window()->grab().toImage(),
                   QStringLiteral("editor-color-popover-palette-only-") + look);
        QTest::mouseClick(style()->colorButton(), Qt::LeftButton);
        fixture.settle();
    }
}
