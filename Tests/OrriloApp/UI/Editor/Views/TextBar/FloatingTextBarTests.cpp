// The floating text bar: what it shows, what its controls change (each change of a selected text
// annotation one undo step), and that neither its menus nor its popover take the keyboard from the
// text being typed.
#include "ClippedWidgets.h"
#include "Editor/Interaction/EditorSelection.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "TextViewsFixture.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/TextBar/FloatingTextBar.h"
#include "UI/Editor/Views/TextBar/FloatingTextMenuButton.h"
#include "UI/Editor/Views/TextBar/FloatingTextToggle.h"
#include "UI/Editor/Views/TextBar/TextColorButton.h"
#include "UI/Editor/Views/TextBar/TextColorPopoverView.h"
#include "UI/Editor/Views/TextBar/TextColorSwatchButton.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture and a new bar on the fixture's canvas, presented in a 520 by 44
// frame at (190, 120); tests that need a selection or an inline text box add it on top of this
// state.
class TextBarTest : public ::testing::Test
{
protected:
    TextBarTest()
    {
        bar = new FloatingTextBar(*fixture.state, fixture.canvas.get());
        bar->present(QRectF(190, 120, 520, 44));
        TextViewsFixture::settle();
    }

    // A text annotation, selected.
    EditorAnnotation selectText()
    {
        // Makes this text annotation the only one and selects it, so selectedStyle, which reads
        // the first annotation, always reads this one back; its style starts as a default
        // EditorTextStyle, so any later change in it comes from the bar.
        EditorAnnotation text;
        text.tool = EditorTool::text;
        text.start = QPointF(0.3, 0.4);
        text.end = QPointF(0.6, 0.4);
        text.text = QStringLiteral("Label");
        text.textStyle = EditorTextStyle();
        fixture.state->setAnnotations({text});
        fixture.state->selection().selectAnnotation(text);
        TextViewsFixture::settle();
        return text;
    }

    // Opens the inline text box, focused, with some text typed.
    InlineTextEditorView* openTextBox()
    {
        EditorState& state = *fixture.state;
        // Raising the select-all token by one makes the box take this as a new request; the 60 ms
        // wait lets the box take focus before "Typing" is sent to its text view, and the focus
        // test later expects the state to read "Typing on".
        state.setInlineTextAnchor(QPointF(0.2, 0.5));
        state.setInlineTextSelectAllToken(state.inlineTextSelectAllToken() + 1);
        auto* box = new InlineTextEditorView(state, fixture.canvas.get());
        box->present(QRectF(200, 320, 160, 34), fixture.imageRect());
        QTest::qWait(60);
        QTest::keyClicks(box->container()->textView(), "Typing");
        return box;
    }

    // Valid only after selectText, which leaves exactly one annotation with a style set; the tests
    // dereference the optional without checking it.
    std::optional<EditorTextStyle> selectedStyle() const { return fixture.state->annotations().front().textStyle; }

    TextViewsFixture fixture;
    FloatingTextBar* bar = nullptr;
};

// Returns the first action whose text equals the title exactly, or nullptr when none does.
QAction* actionTitled(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

// With nothing selected, the bar shows the draft style: size 28, left alignment, bold off, black.
// sizeLabel(17.9) gives "17", so the label drops the fraction rather than rounding it.
TEST_F(TextBarTest, ShowsTheDraftStyleAndTheEffectiveSize)
{
    EXPECT_EQ(bar->sizeMenu()->label(), "28");
    EXPECT_EQ(FloatingTextBar::sizeLabel(17.9), "17");
    EXPECT_EQ(bar->alignmentMenu()->label(), "text.alignleft");
    EXPECT_FALSE(bar->boldToggle()->isOn());
    EXPECT_EQ(bar->colorButton()->color(), QColor(Qt::black));
    // The size menu lists every size, whatever the current one.
    QStringList sizes;
    for (QAction* action : bar->sizeMenu()->menu()->actions())
        sizes << action->text();
    // All 17 sizes from 12 to 240, in this order.
    EXPECT_EQ(sizes.join(' '), "12 14 16 18 20 24 28 32 40 48 64 80 96 120 144 180 240");
    EXPECT_EQ(bar->fontMenu()->menu()->actions().size(), 10);
    // Centred in its 520-point frame, 44 points high.
    EXPECT_EQ(bar->geometry(), QRect(190, 120, 520, 44));
    EXPECT_EQ(bar->body()->height(), 44);
    EXPECT_NEAR(bar->body()->x() + bar->body()->width() / 2.0, 260, 1);
    EXPECT_LT(bar->body()->width(), 520);
}

// Every control writes one undo step: bold gives 1, then italic, font, size and alignment add four
// more for 5. "Right" maps to the trailing alignment, and the menu label turns to
// "text.alignright".
TEST_F(TextBarTest, EachChangeOfASelectedTextAnnotationIsOneUndoStep)
{
    selectText();
    EditorState& state = *fixture.state;

    QTest::mouseClick(bar->boldToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_TRUE(selectedStyle()->isBold);
    EXPECT_TRUE(bar->boldToggle()->isOn());
    // A toggle that is on shows a background at 0.18 opacity.
    EXPECT_DOUBLE_EQ(bar->boldToggle()->backgroundOpacity(), 0.18);
    EXPECT_EQ(state.undoStack().size(), 1);

    QTest::mouseClick(bar->italicToggle(), Qt::LeftButton);
    actionTitled(bar->fontMenu()->menu(), QStringLiteral("Georgia"))->trigger();
    actionTitled(bar->sizeMenu()->menu(), QStringLiteral("64"))->trigger();
    actionTitled(bar->alignmentMenu()->menu(), QStringLiteral("Right"))->trigger();
    TextViewsFixture::settle();
    EXPECT_TRUE(selectedStyle()->isItalic);
    EXPECT_EQ(selectedStyle()->fontName, "Georgia");
    EXPECT_DOUBLE_EQ(selectedStyle()->fontSize, 64);
    EXPECT_EQ(selectedStyle()->alignment, EditorTextAlignment::trailing);
    EXPECT_EQ(bar->sizeMenu()->label(), "64");
    EXPECT_EQ(bar->alignmentMenu()->label(), "text.alignright");
    EXPECT_EQ(state.undoStack().size(), 5);

    // A second press turns bold off again; undo brings it back.
    QTest::mouseClick(bar->boldToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_FALSE(selectedStyle()->isBold);
    EXPECT_FALSE(bar->boldToggle()->isOn());
    // Undo reverts only the last step, the second bold press, so bold is on again while the other
    // four changes stay.
    state.performUndo();
    EXPECT_TRUE(selectedStyle()->isBold);
}

// The popover holds nine swatches. Black is the default colour, and its swatch sits at index 8;
// swatch 4 matches EditorState::palette()[4]. Colours are compared with colorsMatch rather than
// ==.
TEST_F(TextBarTest, APaletteSwatchAppliesItsColourAndClosesThePopover)
{
    selectText();
    EditorState& state = *fixture.state;
    QTest::mouseClick(bar->colorButton(), Qt::LeftButton);
    TextViewsFixture::settle();
    ASSERT_TRUE(state.showTextColorPopover());
    ASSERT_NE(bar->colorPopover(), nullptr);
    EXPECT_TRUE(bar->colorPopover()->isShown());
    TextColorPopoverView* popover = bar->colorPopoverView();
    ASSERT_EQ(popover->swatches().size(), 9);
    // Black is the current colour: its swatch is ringed.
    EXPECT_TRUE(popover->swatches()[8]->isRinged());
    EXPECT_EQ(AppTooltip::of(popover->swatches()[4])->text(), "Set color: Blue");

    QTest::mouseClick(popover->swatches()[4], Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_FALSE(state.showTextColorPopover());
    EXPECT_FALSE(bar->colorPopover()->isShown());
    EXPECT_TRUE(EditorSelection::colorsMatch(state.annotations().front().color, EditorState::palette()[4]));
    EXPECT_EQ(state.undoStack().size(), 1);
    EXPECT_TRUE(EditorSelection::colorsMatch(bar->colorButton()->color(), EditorState::palette()[4]));
}

TEST_F(TextBarTest, MenusAndThePopoverLeaveTheKeyboardWithTheTextBeingTyped)
{
    InlineTextEditorView* box = openTextBox();
    InlineEditingTextView* typing = box->container()->textView();
    ASSERT_TRUE(typing->hasFocus());
    EditorState& state = *fixture.state;
    ASSERT_TRUE(state.isInlineTextFocused());

    // A menu takes the keyboard while it is open and gives it back.
    QTest::mousePress(bar->sizeMenu(), Qt::LeftButton);
    QTRY_VERIFY(bar->sizeMenu()->isMenuOpen());
    actionTitled(bar->sizeMenu()->menu(), QStringLiteral("48"))->trigger();
    bar->sizeMenu()->menu()->close();
    // QTRY_VERIFY polls, since focus comes back to the text view only after the menu has closed.
    QTRY_VERIFY(typing->hasFocus());
    EXPECT_TRUE(state.isInlineTextFocused());
    EXPECT_DOUBLE_EQ(state.inlineTextDraftStyle().fontSize, 48);

    // The colour popover never takes it.
    QTest::mouseClick(bar->colorButton(), Qt::LeftButton);
    TextViewsFixture::settle();
    ASSERT_TRUE(bar->colorPopover()->isShown());
    // (The offscreen platform activates every window shown; X11 honours these, as the end-to-end
    // test shows.)
    EXPECT_TRUE(bar->colorPopover()->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(bar->colorPopover()->window()->testAttribute(Qt::WA_ShowWithoutActivating));
    QTest::mouseClick(bar->colorPopoverView()->swatches()[0], Qt::LeftButton);
    TextViewsFixture::settle();
    // Even after a swatch is picked, the focus widget of the typing window is still the text view.
    EXPECT_EQ(typing->window()->focusWidget(), typing);
    EXPECT_TRUE(state.isInlineTextFocused());

    // Bold and italic buttons do not take it either, and typing goes on.
    typing->activateWindow();
    QTest::mouseClick(bar->boldToggle(), Qt::LeftButton);
    EXPECT_EQ(typing->window()->focusWidget(), typing);
    QTest::keyClicks(typing, " on");
    EXPECT_EQ(state.inlineTextValue(), "Typing on");
    EXPECT_TRUE(state.inlineTextDraftStyle().isBold);
}

TEST_F(TextBarTest, TooltipsNameEachControl)
{
    // Every one of the six controls must have a tooltip with its own text and a 0.45 delay.
    struct Case
    {
        QWidget* widget;
        QString text;
    };
    const Case cases[] = {
        {bar->colorButton(), QStringLiteral("Text color")}, {bar->fontMenu(), QStringLiteral("Text font")},
        {bar->sizeMenu(), QStringLiteral("Text size")},     {bar->boldToggle(), QStringLiteral("Bold")},
        {bar->italicToggle(), QStringLiteral("Italic")},    {bar->alignmentMenu(), QStringLiteral("Text alignment")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(AppTooltip::of(c.widget), nullptr);
        EXPECT_EQ(AppTooltip::of(c.widget)->text(), c.text);
        EXPECT_DOUBLE_EQ(AppTooltip::of(c.widget)->delay(), 0.45);
    }
}

TEST_F(TextBarTest, OpeningAMenuOrThePopoverHidesTheControlsTooltip)
{
    // Each control is paired with a check that its menu or popover is open. The colour button's
    // check tests for null first, since the popover may not exist before the button is first
    // pressed.
    const std::pair<QWidget*, std::function<bool()>> controls[] = {
        {bar->fontMenu(), [this] { return bar->fontMenu()->isMenuOpen(); }},
        {bar->sizeMenu(), [this] { return bar->sizeMenu()->isMenuOpen(); }},
        {bar->alignmentMenu(), [this] { return bar->alignmentMenu()->isMenuOpen(); }},
        {bar->colorButton(), [this] { return bar->colorPopover() && bar->colorPopover()->isShown(); }},
    };
    for (const auto& [control, isOpen] : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        AppTooltip* tooltip = AppTooltip::of(control);
        // A synthetic enter event at local point (4, 4) starts the tooltip, and the loop waits up
        // to 2000 ms for it to show before the control is pressed.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), control->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(control, &enter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tooltip->isVisible(); }, 2000));
        QTest::mousePress(control, Qt::LeftButton);
        QTest::mouseRelease(control, Qt::LeftButton);
        TextViewsFixture::settle();
        ASSERT_TRUE(QTest::qWaitFor(isOpen, 2000));
        EXPECT_FALSE(tooltip->isVisible());
        EXPECT_FALSE(tooltip->isShowPending());
        // Whatever was opened is closed, so the next control starts with no menu or popover open.
        if (auto* menuButton = qobject_cast<FloatingTextMenuButton*>(control))
            menuButton->menu()->close();
        else
            bar->colorPopover()->performClose();
        TextViewsFixture::settle();
    }
}

TEST_F(TextBarTest, TheColourPopoverShowsItsWholeContentInBothAppearances)
{
    // The popover is opened once in the light appearance and once in the dark one. An empty
    // clippedWidgets list means no part of its content is cut off, and it is closed after each
    // pass so that the next click opens it again.
    for (const bool dark : {false, true}) {
        AppearancePalette appearance(dark);
        QTest::mouseClick(bar->colorButton(), Qt::LeftButton);
        TextViewsFixture::settle();
        ASSERT_TRUE(bar->colorPopover()->isShown());
        QWidget* window = bar->colorPopover()->window();
        EXPECT_EQ(clippedWidgets(window), QStringList());
        saveRender(window->grab().toImage(), QStringLiteral("text-color-popover-") + (dark ? "dark" : "light"));
        bar->colorPopover()->performClose();
        TextViewsFixture::settle();
    }
}
