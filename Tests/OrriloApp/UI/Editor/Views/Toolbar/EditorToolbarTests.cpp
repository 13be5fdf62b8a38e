/*
 * Checks the editor toolbar: tool names and tooltips, how tool buttons switch or toggle the tool
 * and shape fill, and which button looks selected for each tool. Static colour and size helpers of
 * the icon, swatch and thickness buttons are checked against worked values. Layout tests check
 * where the toolbar sits over the canvas, that it grows with its action group and stays centred,
 * and when the style group shows the thickness button. Renders in both appearances are saved, and
 * a too-large image shows a red status that a failed crop's message covers only while that message
 * lasts.
 */
#include "Editor/Commands/CropCommand.h"
#include "Editor/State/EditorState.h"
#include "EditorViewFixture.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/EditorStyleGroup.h"
#include "UI/Editor/Views/Toolbar/EditorToolDescriptions.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"
#include "UI/Editor/Views/Toolbar/ThicknessPreview.h"
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarThicknessButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Button = EditorToolbar::ToolButton;

// Scales the colour's existing alpha: an opaque colour at 0.24 gets alpha 0.24, while a colour
// already at alpha 0.5 would get 0.12.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

TEST(EditorToolbar, NamesEveryToolWithItsShortcut)
{
    struct Case
    {
        EditorTool tool;
        const char* title;
        const char* help;
    };
    const Case cases[] = {
        {EditorTool::rectangle, "Rectangle", "Tool: Rectangle \u2022 Shortcut: R"},
        {EditorTool::ellipse, "Circle", "Tool: Circle \u2022 Shortcut: O"},
        {EditorTool::line, "Line", "Tool: Line \u2022 Shortcut: L"},
        {EditorTool::arrow, "Arrow", "Tool: Arrow \u2022 Shortcut: A"},
        {EditorTool::pen, "Pen", "Tool: Pen \u2022 Shortcut: P"},
        {EditorTool::text, "Text", "Tool: Text \u2022 Shortcut: T"},
        {EditorTool::crop, "Crop", "Tool: Crop \u2022 Shortcut: C"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(EditorToolDescriptions::toolDisplayTitle(testCase.tool), QString::fromUtf8(testCase.title));
        EXPECT_EQ(EditorToolDescriptions::toolHelp(testCase.tool), QString::fromUtf8(testCase.help));
    }

    EditorViewFixture fixture;
    // The outline and filled rectangle buttons share the rectangle tool; only the outline tooltip
    // names the R shortcut, and every button waits 0.45 before its tooltip shows.
    const QList<std::pair<Button, QString>> tooltips{
        {Button::outlineRectangle, QStringLiteral("Tool: Outline Rectangle \u2022 Shortcut: R")},
        {Button::filledRectangle, QStringLiteral("Tool: Filled Rectangle")},
        {Button::ellipse, QStringLiteral("Tool: Circle \u2022 Shortcut: O")},
        {Button::pen, QStringLiteral("Tool: Pen \u2022 Shortcut: P")},
    };
    for (const auto& [button, text] : tooltips) {
        const AppTooltip* tooltip = AppTooltip::of(fixture.toolbar()->toolButton(button));
        ASSERT_TRUE(tooltip);
        EXPECT_EQ(tooltip->text(), text);
        EXPECT_DOUBLE_EQ(tooltip->delay(), 0.45);
    }
}

TEST(EditorToolbar, ButtonsToggleToolsAsTheirRulesSay)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EditorToolbar* toolbar = fixture.toolbar();
    struct Step
    {
        Button press;
        std::optional<EditorTool> tool;
        bool fill;
    };
    struct Case
    {
        const char* name;
        QList<Step> steps;
    };
    // Pressing the active button again returns to selection mode but keeps the fill flag; the
    // ellipse button turns fill off; any other tool button switches tools.
    const Case cases[] = {
        {"outline, then filled, then filled again",
         {{Button::outlineRectangle, EditorTool::rectangle, false},
          {Button::filledRectangle, EditorTool::rectangle, true},
          {Button::filledRectangle, std::nullopt, true}}},
        {"filled, then outline, then outline again",
         {{Button::filledRectangle, EditorTool::rectangle, true},
          {Button::outlineRectangle, EditorTool::rectangle, false},
          {Button::outlineRectangle, std::nullopt, false}}},
        {"a filled ellipse turns to outline, then selection mode",
         {{Button::filledRectangle, EditorTool::rectangle, true},
          {Button::ellipse, EditorTool::ellipse, false},
          {Button::ellipse, std::nullopt, false}}},
        {"another tool switches, the same tool toggles off",
         {{Button::line, EditorTool::line, false},
          {Button::arrow, EditorTool::arrow, false},
          {Button::crop, EditorTool::crop, false},
          {Button::text, EditorTool::text, false},
          {Button::text, std::nullopt, false}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts in selection mode with fill off.
        state.setTool(std::nullopt);
        state.setShapeFillEnabled(false);
        for (const Step& step : testCase.steps) {
            QTest::mouseClick(toolbar->toolButton(step.press), Qt::LeftButton);
            fixture.settle();
            EXPECT_EQ(state.tool(), step.tool);
            EXPECT_EQ(state.shapeFillEnabled(), step.fill);
        }
    }

    // The pen pressed twice returns to selection mode and still restores the remembered width.
    state.setStrokeToolLineWidth(9);
    state.setLineWidth(3);
    QTest::mouseClick(toolbar->toolButton(Button::pen), Qt::LeftButton);
    QTest::mouseClick(toolbar->toolButton(Button::pen), Qt::LeftButton);
    EXPECT_EQ(state.tool(), std::nullopt);
    EXPECT_DOUBLE_EQ(state.lineWidth(), 9);
}

TEST(EditorToolbar, SelectedLooksFollowTheEditorsTool)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EditorToolbar* toolbar = fixture.toolbar();
    struct Case
    {
        std::optional<EditorTool> tool;
        bool fill;
        std::optional<Button> selected;
    };
    // The ellipse button is selected whether fill is on or off; only the rectangle has separate
    // outline and filled buttons.
    const Case cases[] = {
        {std::nullopt, false, std::nullopt},
        {EditorTool::rectangle, false, Button::outlineRectangle},
        {EditorTool::rectangle, true, Button::filledRectangle},
        {EditorTool::ellipse, true, Button::ellipse},
        {EditorTool::pen, false, Button::pen},
        {EditorTool::crop, false, Button::crop},
    };
    for (const Case& testCase : cases) {
        state.setTool(testCase.tool);
        state.setShapeFillEnabled(testCase.fill);
        fixture.settle();
        for (const Button button : {Button::outlineRectangle, Button::filledRectangle, Button::ellipse, Button::line,
                                    Button::arrow, Button::text, Button::pen, Button::crop})
            EXPECT_EQ(toolbar->toolButton(button)->isSelected(), testCase.selected == button);
    }
}

// The palette's window text and highlight colours are the primary and accent that the expected
// colours are built from.
TEST(ToolbarButtons, DrawWithTheColoursOfTheirState)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    const QColor primary(20, 20, 20);
    const QColor accent(0, 122, 255);
    struct Case
    {
        ToolbarIconTone tone;
        bool selected;
        bool hovering;
        QColor glyph;
        QColor background;
    };
    // Selected buttons use the accent whether hovered or not; unselected ones use the primary at
    // lower alpha, lower still for the secondary tone, with a clear background unless hovered.
    const Case cases[] = {
        {ToolbarIconTone::primary, true, false, accent, withAlpha(accent, 0.24)},
        {ToolbarIconTone::primary, true, true, accent, withAlpha(accent, 0.24)},
        {ToolbarIconTone::primary, false, true, withAlpha(primary, 0.94), withAlpha(primary, 0.085)},
        {ToolbarIconTone::primary, false, false, withAlpha(primary, 0.8), Qt::transparent},
        {ToolbarIconTone::secondary, false, true, withAlpha(primary, 0.68), withAlpha(primary, 0.05)},
        {ToolbarIconTone::secondary, false, false, withAlpha(primary, 0.54), Qt::transparent},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(ToolbarIconButton::glyphColor(palette, testCase.tone, testCase.selected, testCase.hovering),
                  testCase.glyph);
        EXPECT_EQ(ToolbarIconButton::backgroundColor(palette, testCase.tone, testCase.selected, testCase.hovering),
                  testCase.background);
    }
    EXPECT_EQ(ToolbarColorSwatchButton::backgroundColor(palette, true, false), withAlpha(primary, 0.08));
    EXPECT_EQ(ToolbarColorSwatchButton::backgroundColor(palette, false, true), withAlpha(primary, 0.05));
    EXPECT_EQ(ToolbarThicknessButton::capsuleColor(palette, false, true), withAlpha(primary, 0.86));

    // Capsule heights grow more slowly than the width: 1 gives 1.4, 20 gives 7.8.
    for (const auto& [width, height] : {std::pair{1.0, 1.4}, {5.0, 2.3}, {10.0, 4.6}, {20.0, 7.8}})
        EXPECT_NEAR(ToolbarThicknessButton::capsuleHeight(width), height, 1e-9);
    // The preview dot is two wider than the stroke up to 16: 1 gives 3, 5 gives 7, and 14 and 20
    // both give 16.
    for (const auto& [width, diameter] : {std::pair{1.0, 3.0}, {5.0, 7.0}, {14.0, 16.0}, {20.0, 16.0}})
        EXPECT_DOUBLE_EQ(ThicknessPreview::dotDiameter(width), diameter);
}

TEST(ToolbarButtons, TrackThePointerAndClickOnce)
{
    ToolbarIconButton button(QStringLiteral("crop"), ToolbarIconTone::primary);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // A synthetic enter event sets the hover state, a leave event clears it, and the click in
    // between is counted once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    // The button is 27 by 27, the width the layout test adds per button.
    EXPECT_EQ(button.size(), QSize(27, 27));
}

// The thickness button shows for stroke and shape tools and for a single selected annotation in
// selection mode, and hides with nothing or two selected and for text and crop; the colour chip
// shows in every case.
TEST(EditorToolbar, StyleGroupShowsTheThicknessButtonForStrokeToolsOnly)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EditorStyleGroup* style = fixture.toolbar()->styleGroup();
    const EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.1, 0.1}, {0.3, 0.3}, Qt::red);
    const EditorAnnotation line = makeAnnotation(EditorTool::line, {0.5, 0.1}, {0.7, 0.3}, Qt::red);
    state.setAnnotations({arrow, line});
    struct Case
    {
        const char* name;
        std::optional<EditorTool> tool;
        QSet<QUuid> selection;
        bool thickness;
    };
    const Case cases[] = {
        {"selection mode, nothing selected", std::nullopt, {}, false},
        {"one arrow selected", std::nullopt, {arrow.id}, true},
        {"two selected", std::nullopt, {arrow.id, line.id}, false},
        {"rectangle tool", EditorTool::rectangle, {}, true},
        {"pen tool", EditorTool::pen, {}, true},
        {"text tool", EditorTool::text, {}, false},
        {"crop tool", EditorTool::crop, {}, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        state.setTool(testCase.tool);
        state.setSelectedAnnotationIDs(testCase.selection);
        // The single selected ID is the set's first element, or none when the set is empty.
        state.setSelectedAnnotationID(testCase.selection.isEmpty() ? std::nullopt
                                                                   : std::optional(*testCase.selection.begin()));
        fixture.settle();
        EXPECT_EQ(style->thicknessButton()->isVisible(), testCase.thickness);
        EXPECT_TRUE(style->colorButton()->isVisible());
        // The group is at least 56 points wide, its controls at its leading edge.
        EXPECT_GE(style->parentWidget()->width(), EditorToolbar::styleGroupMinimumWidth);
        EXPECT_EQ(style->x(), 0);
    }
}

TEST(EditorToolbar, SitsCentredAboveTheCanvasAndShowsTheActionGroupWithItsControls)
{
    EditorViewFixture fixture;
    EditorToolbar* toolbar = fixture.toolbar();
    // 34 high at 12 from the top, with the canvas 10 below its bottom edge, at 56.
    EXPECT_EQ(toolbar->height(), 34);
    EXPECT_EQ(toolbar->y(), 12);
    EXPECT_NEAR(toolbar->geometry().center().x(), fixture.root()->width() / 2.0, 1);
    EXPECT_EQ(fixture.canvas()->y(), 12 + 34 + 10);

    auto* actions = toolbar->findChild<EditorActionGroup*>();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->isVisible());
    const int narrow = toolbar->width();
    // Adds one 27 wide button to the action group; the toolbar must grow by that width plus one
    // spacing and stay centred, so it is sized to its contents.
    toolbar->actionGroupLayout()->addWidget(new ToolbarIconButton(QStringLiteral("crop"), ToolbarIconTone::secondary,
                                                                  toolbar->actionGroupLayout()->parentWidget()));
    fixture.settle();
    EXPECT_EQ(toolbar->width(), narrow + toolbar->actionGroupLayout()->spacing() + 27);
    EXPECT_NEAR(toolbar->geometry().center().x(), fixture.root()->width() / 2.0, 1);
}

TEST(EditorToolbar, RendersInBothAppearances)
{
    for (const bool dark : {false, true}) {
        DarkAppearance appearance(dark);
        EditorViewFixture fixture;
        fixture.state().setTool(EditorTool::arrow);
        fixture.settle();
        EditorToolbar* toolbar = fixture.toolbar();
        // Margins of 16 and 10 around the toolbar, doubled below because the window is grabbed at
        // scale 2.
        const QRect area = toolbar->geometry().adjusted(-16, -10, 16, 10);
        const QImage window = fixture.grab(2);
        saveRender(window.copy(QRect(area.topLeft() * 2, area.size() * 2)),
                   QStringLiteral("editor-toolbar-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

// An image past the decode limit opens with no picture; the toolbar says why, in red, for as long as
// the file is shown, with the status of a crop or rename shown over it while it lasts.
TEST(EditorToolbar, SaysWhenTheImageIsTooLargeToEdit)
{
    // The limit is process wide, so it is saved here and restored before the last fixture.
    const int savedLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // 1 MB: 1200 x 600 pixels take 2.9 MB decoded
    QImage large(1200, 600, QImage::Format_RGB32);
    large.fill(QColor(58, 110, 165));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DarkAppearance appearance(dark);
        EditorViewFixture fixture(large);
        QLabel* status = fixture.toolbar()->findChild<EditorActionGroup*>()->statusLabel();
        ASSERT_TRUE(status->isVisible());
        EXPECT_EQ(status->text(), QStringLiteral("Image too large to edit"));
        EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 59, 48));
        // Grabbed as the screen shows it: rendering into an image leaves out the text's fade effect.
        const QRect area = fixture.toolbar()->geometry().adjusted(-16, -10, 16, 10);
        saveRender(fixture.window->grab(area).toImage(),
                   QStringLiteral("editor-toolbar-too-large-")
                       + (dark ? QStringLiteral("dark") : QStringLiteral("light")));

        // A crop cannot run with no picture, so its failure message replaces the status until the
        // save message clears, within five seconds, and the too-large text returns.
        fixture.state().crop().applyCrop({0, 0}, {0.5, 0.5});
        fixture.settle();
        EXPECT_EQ(status->text(), QStringLiteral("Crop failed"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.state().saveMessage(); }, 5000));
        fixture.settle();
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(status->text(), QStringLiteral("Image too large to edit"));
    }
    // An image within the limit shows no status.
    QImageReader::setAllocationLimit(savedLimit);
    EditorViewFixture fitting;
    EXPECT_FALSE(fitting.toolbar()->findChild<EditorActionGroup*>()->statusLabel()->isVisible());
}
