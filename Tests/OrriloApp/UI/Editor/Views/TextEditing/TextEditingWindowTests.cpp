// Text on a real editor window (offscreen): a click of the text tool opens the box on the canvas
// with the bar above it, typing and Return leave a text annotation where the box was, and the bar
// follows the selected text. Renders of the box while editing and once committed, with the bar and
// its colour popover, light and dark.
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Text/EditorTextLayout.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "EditorTestContext.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "TextViewsFixture.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/TextBar/FloatingTextBar.h"
#include "UI/Editor/Views/TextBar/TextColorButton.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a real editor window offscreen. The fixture saves a 1440 by 900 sample screenshot, opens
// it through the manager, waits for the window to be exposed, and then finds the floating text bar
// and the inline box among the window's children. Tests place text by choosing the text tool and
// clicking the canvas. They then type, paste, commit with Return, or undo and redo through the
// view, and check the editor state, the box's frame and the bar. The render test repeats the flow
// in light and dark, saving a grab at each step.
class TextEditingWindow : public ::testing::Test
{
protected:
    // The manager is built from the context's services. This works because `context` is declared
    // before `manager` and so is constructed first; swapping the two fields would hand the manager
    // a context not yet built.
    TextEditingWindow() : manager(context.services())
    {
        screenshot =
            saveImage(sampleScreenshot(QSize(1440, 900)), context.screenshotFolder() + QStringLiteral("/Shot.png"));
        manager.open(screenshot, {});
        // The window is reached through the controller registered under the same path that was
        // just opened.
        window = manager.controller(screenshot)->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        settle();
        // `findChild` gives null when no such child exists, so the first test asserts both
        // pointers before anything relies on them.
        bar = window->findChild<FloatingTextBar*>();
        box = window->findChild<InlineTextEditorView*>();
    }

    EditorState& state() const { return window->state(); }
    // The canvas is taken as the bar's parent, so this needs the bar found in the constructor.
    QWidget* canvas() const { return bar->parentWidget(); }
    QPoint at(double x, double y) const
    {
        // Maps a point given as fractions of the image onto the canvas. For an image drawn at
        // (100, 50) and 800 by 500, (0.3, 0.5) gives (340, 300), rounded to whole pixels by
        // `toPoint`.
        const QRectF image = state().latestCanvasImageRect();
        return QPointF(image.left() + x * image.width(), image.top() + y * image.height()).toPoint();
    }
    static void settle()
    {
        // Several turns of the event loop, so that events posted while handling earlier ones also
        // run.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }
    // Looked up afresh on each call, because the text view can be absent until the box has been
    // opened.
    InlineEditingTextView* typing() const { return window->findChild<InlineEditingTextView*>(); }

    // The text tool, a click at the point, and the box focused.
    bool placeText(double x, double y)
    {
        state().setTool(EditorTool::text);
        settle();
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(x, y));
        // Gives false if the view does not exist and take focus before `qWaitFor`'s timeout.
        return QTest::qWaitFor([&] { return typing() && typing()->hasFocus(); });
    }

    EditorTestContext context;
    ScreenshotEditorManager manager;
    QString screenshot;
    ScreenshotEditorWindow* window = nullptr;
    FloatingTextBar* bar = nullptr;
    InlineTextEditorView* box = nullptr;
};

} // namespace

TEST_F(TextEditingWindow, AClickOpensTheBoxWithTheBarAboveAndReturnCommitsTheText)
{
    ASSERT_TRUE(bar);
    ASSERT_TRUE(box);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(placeText(0.3, 0.5));
    settle();
    const QRectF imageRect = state().latestCanvasImageRect();
    // The same frame call the editor makes, bounded by the canvas size, so `box->frame()` must
    // match it exactly.
    const QRectF frame =
        state().inlineText().inlineTextEditorFrame(*state().inlineTextAnchor(), imageRect, QSizeF(canvas()->size()));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->frame(), frame);
    ASSERT_TRUE(bar->isVisible());
    // The bar sits above the box, 16 points clear of it.
    EXPECT_NEAR(bar->geometry().bottom() + 1, frame.top() - 16, 1);

    QTest::keyClicks(typing(), QStringLiteral("Ship it"));
    EXPECT_EQ(state().inlineTextValue(), "Ship it");
    const QPointF anchor = *state().inlineTextAnchor();
    QTest::keyClick(typing(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(state().inlineTextAnchor());
    ASSERT_EQ(state().annotations().size(), 1);
    const EditorAnnotation committed = state().annotations().front();
    EXPECT_EQ(committed.text, "Ship it");
    // Where the box was, as wide as the box.
    EXPECT_EQ(committed.start, anchor);
    // The committed annotation's measured layout keeps the box's width to within half a point.
    EXPECT_NEAR(state().measuredTextLayoutSize(committed, imageRect).width(), frame.width(), 0.5);
    EXPECT_FALSE(box->isVisible());
    // The new text is selected: the bar follows it.
    EXPECT_TRUE(bar->isVisible());
    // Committing also clears the tool.
    EXPECT_EQ(state().tool(), std::nullopt);
}

TEST_F(TextEditingWindow, PastingAMegabyteKeepsTheBoxAndTheWindowResponsive)
{
    ASSERT_TRUE(placeText(0.1, 0.1));
    QString huge;
    // 1 << 20 is 1,048,576 characters. The loop stops at the first chunk that reaches it, so the
    // text overshoots by less than one chunk.
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20))
        huge += QStringLiteral("lorem ipsum dolor sit amet \u05E9\u05DC\u05D5\u05DD ");
    auto* data = new QMimeData;
    data->setText(huge);
    QApplication::clipboard()->setMimeData(data);
    typing()->paste();
    settle();
    EXPECT_EQ(state().inlineTextValue().size(), huge.size());
    QTest::keyClick(typing(), Qt::Key_Return);
    settle();
    ASSERT_EQ(state().annotations().size(), 1);
    // The stored text is the pasted text trimmed. Since every chunk ends in a space, it is at
    // least one character shorter than what was pasted.
    EXPECT_EQ(state().annotations().front().text->size(), huge.trimmed().size());
}

// A long paste leaves what a short one leaves: the text, a box as tall as the committed text, and
// one step to undo.
TEST_F(TextEditingWindow, ALongPasteKeepsItsTextBoxSizeAndUndoesInOneStep)
{
    ASSERT_TRUE(placeText(0.1, 0.1));
    QTest::keyClicks(typing(), QStringLiteral("Intro "));
    QString pasted;
    for (int paragraph = 0; pasted.size() < 300 * 1024; ++paragraph) {
        pasted += QStringLiteral("Paragraph %1: the window shows an error after clicking Save, ").arg(paragraph);
        pasted += QString(QStringLiteral("nothing else changes but restarting helps ")).repeated(1 + paragraph % 7);
        pasted += QLatin1Char('\n');
    }
    auto* data = new QMimeData;
    data->setText(pasted);
    QApplication::clipboard()->setMimeData(data);
    // Pasted with Ctrl+V, so the paste goes through the view's key handling rather than a direct
    // `paste()` call.
    QTest::keyClick(typing(), Qt::Key_V, Qt::ControlModifier);
    const QString whole = QStringLiteral("Intro ") + pasted;
    EXPECT_EQ(state().inlineTextValue(), whole);
    EXPECT_EQ(typing()->toPlainText(), whole);

    // The box grows to the committed text's height, measured afresh.
    const QRectF imageRect = state().latestCanvasImageRect();
    const EditorTextStyle own = state().inlineTextDraftStyle();
    const double scale = TextBoxMetrics::layoutScale(own, state().previewScaledTextStyle(own, imageRect));
    const EditorTextLayout committed(whole, EditorState::font(own), own.alignment, box->frame().width(), scale);
    // The expected height is the committed layout's height, but never below the editor's minimum.
    const double height = std::max(committed.height(), InlineTextEditing::minimumEditorHeight);
    // The frame is re-measured after the paste lands, so the test waits up to ten seconds for it
    // to reach the expected height.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->frame().height() == height; }, 10000));
    EXPECT_EQ(box->frame().height(), height);

    // A single undo takes the whole paste away, leaving only the typed "Intro ", and the box
    // shrinks back to the minimum height.
    QTest::keyClick(typing(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state().inlineTextValue(), QStringLiteral("Intro "));
    EXPECT_EQ(typing()->toPlainText(), QStringLiteral("Intro "));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return box->frame().height() == InlineTextEditing::minimumEditorHeight; }, 10000));
    // Redo with Ctrl+Shift+Z restores the whole text in one step.
    QTest::keyClick(typing(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state().inlineTextValue(), whole);
}

TEST(TextEditingRenders, BoxWhileEditingAndCommittedWithTheBarLightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is held for the whole pass. Each pass builds its own context, manager and
        // window, so light and dark do not share state.
        AppearancePalette appearance(dark);
        EditorTestContext context;
        ScreenshotEditorManager manager(context.services());
        const QString path =
            saveImage(sampleScreenshot(QSize(1440, 900)), context.screenshotFolder() + QStringLiteral("/Shot.png"));
        manager.open(path, {});
        ScreenshotEditorWindow* window = manager.controller(path)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EditorState& state = window->state();
        state.setSelectedColor(EditorState::palette()[0]);
        state.setTool(EditorTool::text);
        // Starts inline text through the state rather than by a click, then waits for the view to
        // appear and take focus.
        state.inlineText().beginInlineText(QPointF(0.3, 0.42));
        InlineEditingTextView* typing = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            typing = window->findChild<InlineEditingTextView*>();
            return typing && typing->hasFocus();
        }));
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // After the box's select-all passes.
        QTest::qWait(80);
        saveRender(window->grab().toImage(), QStringLiteral("text-box-empty") + suffix);
        QTest::keyClicks(typing, QStringLiteral("Ship the new onboarding on Monday"));
        // Two turns of the event loop let the typed text be laid out and painted before the grab.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        saveRender(window->grab().toImage(), QStringLiteral("text-box-editing") + suffix);

        // The bar's colour popover, drawn on its own.
        auto* bar = window->findChild<FloatingTextBar*>();
        QTest::mouseClick(bar->colorButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The popover is only saved when it exists and is shown, so a popover that did not open
        // skips the render instead of failing.
        if (bar->colorPopover() && bar->colorPopover()->isShown())
            saveRender(bar->colorPopover()->window()->grab().toImage(), QStringLiteral("text-color-popover") + suffix);
        // Closes the popover through the state, so that Return then reaches the text view and
        // commits.
        state.setShowTextColorPopover(false);

        QTest::keyClick(typing, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Exactly one annotation must exist after Return before the committed render is saved.
        ASSERT_EQ(state.annotations().size(), 1);
        saveRender(window->grab().toImage(), QStringLiteral("text-committed") + suffix);
    }
}
