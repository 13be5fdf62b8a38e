// The inline text view: the two-way text flow, keys that commit and cancel, plain pasting, focus
// and select-all requests, and a layout identical to the committed text box's.
#include "Editor/Text/EditorFontResolver.h"
#include "Editor/Text/EditorTextLayout.h"
#include "TextViewsFixture.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldCoordinator.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldView.h"
#include "UI/Editor/Views/TextEditing/InlineTextPlaceholderLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Only the name and size are set, and the font comes from EditorFontResolver, so the tests compare
// against the same font resolution the editor uses.
QFont textFont(double size, const QString& name = QStringLiteral("DejaVu Sans"))
{
    EditorTextStyle style;
    style.fontName = name;
    style.fontSize = size;
    return EditorFontResolver::font(style);
}

// A text view hosted in a shown window, bound to `text`, counting its actions.
class BridgeHost
{
public:
    // The window is shown first, and the coordinator is built from the first description because
    // makeView needs it. updateView then applies that description to the new view, and
    // finishQueuedWork lets the queued select-all passes finish before any test begins.
    BridgeHost()
    {
        window.resize(400, 300);
        window.show();
        field = describe();
        coordinator = std::make_unique<InlineTextFieldCoordinator>(field);
        container = field.makeView(*coordinator, &window);
        container->setGeometry(20, 20, 240, 80);
        container->show();
        field.updateView(*container, *coordinator);
        finishQueuedWork();
    }

    // A new description is built on each call, reading the current members (text, color, token),
    // so changing a member and calling update delivers the new value. setText counts its writes,
    // so tests can tell when the view wrote to the binding.
    InlineTextFieldView describe()
    {
        InlineTextFieldView view;
        view.text = [this] { return text; };
        view.setText = [this](const QString& value) {
            text = value;
            ++bindingWrites;
        };
        view.placeholder = QStringLiteral("Add text");
        view.textColor = color;
        view.font = textFont(18);
        view.alignment = EditorTextAlignment::leading;
        view.selectAllToken = token;
        view.onCommit = [this] { ++commits; };
        view.onCancel = [this] { ++cancels; };
        view.onFocusChange = [this](bool focused) { focusReports.append(focused); };
        return view;
    }

    // Re-describes the field and applies it again to the same view and coordinator, as an outside
    // change would.
    void update()
    {
        field = describe();
        field.updateView(*container, *coordinator);
    }

    // Runs the queued select-all passes: a timer queued after them fires after them.
    static void finishQueuedWork()
    {
        bool done = false;
        // The timer waits the second select-all delay plus 20 ms. processEvents waits at most 10
        // ms per round, and the loop returns only once the lambda has set done, so the local it
        // captures by reference is still alive when it runs.
        QTimer::singleShot(InlineTextFieldView::secondSelectAllDelayMilliseconds + 20, [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }

    InlineEditingTextView* textView() const { return container->textView(); }

    QWidget window;
    QString text;
    QColor color = QColor(220, 40, 40);
    int token = 1;
    int bindingWrites = 0;
    int commits = 0;
    int cancels = 0;
    QList<bool> focusReports;
    InlineTextFieldView field;
    std::unique_ptr<InlineTextFieldCoordinator> coordinator;
    InlineEditingTextViewContainer* container = nullptr;
};

} // namespace

TEST(InlineTextBridge, TypingWritesTheBindingAndThePlaceholderFollowsTheText)
{
    BridgeHost host;
    // The view takes focus on its own when it is opened. The placeholder shows while the text is
    // empty, hides on the first key and comes back when the text is cleared, and the binding
    // matches the text after every key.
    EXPECT_TRUE(host.textView()->hasFocus());
    EXPECT_TRUE(host.container->placeholderLabel()->isVisible());
    EXPECT_EQ(host.container->placeholderLabel()->text(), "Add text");

    QTest::keyClicks(host.textView(), "H");
    EXPECT_EQ(host.text, "H");
    EXPECT_FALSE(host.container->placeholderLabel()->isVisible());
    QTest::keyClicks(host.textView(), "ello");
    EXPECT_EQ(host.text, "Hello");

    host.textView()->selectAll();
    QTest::keyClick(host.textView(), Qt::Key_Backspace);
    EXPECT_EQ(host.text, "");
    EXPECT_TRUE(host.container->placeholderLabel()->isVisible());
    // The placeholder is drawn in the editor's font and alignment.
    host.update();
    // The placeholder's font equals textFont(18), the font given in the description.
    EXPECT_EQ(host.container->placeholderLabel()->textFont(), textFont(18));
}

TEST(InlineTextBridge, ReturnEnterAndEscapeCommitOrCancelWithAnyModifiers)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int commits;
        int cancels;
    };
    // The first five cases commit and the last two cancel. A new host for each case makes both
    // counts start at zero.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1, 0},
        {Qt::Key_Return, Qt::ShiftModifier, 1, 0},
        {Qt::Key_Return, Qt::AltModifier, 1, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, 1, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0, 1},
        {Qt::Key_Escape, Qt::ShiftModifier, 0, 1},
    };
    for (const Case& c : cases) {
        // QTest::toString hands over a string of its own making.
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        // The unique_ptr frees the name with delete[] when the iteration ends.
        SCOPED_TRACE(keyName.get());
        BridgeHost host;
        QTest::keyClicks(host.textView(), "ab");
        QTest::keyClick(host.textView(), c.key, c.modifiers);
        EXPECT_EQ(host.commits, c.commits);
        EXPECT_EQ(host.cancels, c.cancels);
        // No line break reaches the text.
        EXPECT_EQ(host.text, "ab");
    }
    // Without actions the keys are dropped.
    BridgeHost host;
    // With onCommit cleared on the text view, Return neither commits nor inserts a line break, so
    // the text stays "x".
    host.textView()->onCommit = nullptr;
    QTest::keyClicks(host.textView(), "x");
    QTest::keyClick(host.textView(), Qt::Key_Return);
    EXPECT_EQ(host.text, "x");
}

TEST(InlineTextBridge, PastingInsertsPlainTextKeepsLineBreaksAndDropsControlCharacters)
{
    BridgeHost host;
    // The clipboard takes ownership of the mime data. Only the plain text is used: "\r\n" becomes
    // "\n", \x01 and \x07 are dropped, and the tab and the Hebrew word are kept, while the HTML
    // with bold and green is ignored.
    auto* styled = new QMimeData;
    styled->setHtml(QStringLiteral("<b style='color:green;font-size:40px'>Bold</b> words"));
    styled->setText(QStringLiteral("Bold words\r\nnext line\x01\x07\tend \u05E9\u05DC\u05D5\u05DD"));
    QApplication::clipboard()->setMimeData(styled);
    host.textView()->paste();
    EXPECT_EQ(host.text, QStringLiteral("Bold words\nnext line\tend \u05E9\u05DC\u05D5\u05DD"));
    // Everything pasted is in the editor's font and colour.
    for (QTextBlock block = host.textView()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // No fragment has its own weight or brush, so it draws in the view's font and palette.
            EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::FontWeight));
            EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
        }
}

TEST(InlineTextBridge, TypedQuotesAndDashesStayAsTyped)
{
    BridgeHost host;
    // Straight quotes, a double hyphen and "teh" come back unchanged, so no substitution or
    // autocorrection runs.
    QTest::keyClicks(host.textView(), "\"it's\" -- teh");
    EXPECT_EQ(host.text, "\"it's\" -- teh");
}

TEST(InlineTextBridge, SelectAllRunsOncePerTokenAndFocusIsReported)
{
    BridgeHost host;
    // Construction reports focus once, as true.
    ASSERT_EQ(host.focusReports, QList<bool>({true}));
    QTest::keyClicks(host.textView(), "hello world");
    QTextCursor caret = host.textView()->textCursor();
    caret.setPosition(3);
    host.textView()->setTextCursor(caret);

    // The same token: the caret stays.
    host.update();
    // Two updates with the unchanged token 1 select nothing, so the caret stays at position 3.
    host.update();
    BridgeHost::finishQueuedWork();
    EXPECT_FALSE(host.textView()->textCursor().hasSelection());
    EXPECT_EQ(host.textView()->textCursor().position(), 3);

    // A new token selects the whole text again.
    host.token = 2;
    host.update();
    BridgeHost::finishQueuedWork();
    EXPECT_EQ(host.textView()->textCursor().selectedText(), "hello world");

    // Focus moving to another control of the window ends editing.
    QWidget other(&host.window);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus(Qt::TabFocusReason);
    // A focusable sibling taking focus adds exactly one false report.
    EXPECT_EQ(host.focusReports, QList<bool>({true, false}));
}

TEST(InlineTextBridge, ChangesFromElsewhereReplaceTheTextAndStyleChangesApplyAtOnce)
{
    BridgeHost host;
    QTest::keyClicks(host.textView(), "abc");
    QTextCursor caret = host.textView()->textCursor();
    caret.setPosition(1);
    host.textView()->setTextCursor(caret);
    // This snapshot lets later checks prove that updates from outside never write back to the
    // binding.
    const int writes = host.bindingWrites;

    // The binding holds what the view shows: nothing moves.
    host.update();
    EXPECT_EQ(host.textView()->textCursor().position(), 1);
    EXPECT_EQ(host.bindingWrites, writes);

    // A new colour recolours the text and the caret; a new text from elsewhere replaces the view's.
    host.color = QColor(20, 90, 220);
    host.text = QStringLiteral("undone");
    host.update();
    EXPECT_EQ(host.textView()->toPlainText(), "undone");
    EXPECT_EQ(host.textView()->palette().color(QPalette::Text), QColor(20, 90, 220));
    // The caret is drawn in the text colour.
    QTextCursor end = host.textView()->textCursor();
    end.movePosition(QTextCursor::End);
    host.textView()->setTextCursor(end);
    const QRectF shownCaret = host.textView()->shownCursorRect();
    const QImage shown = host.textView()->viewport()->grab().toImage();
    // The pixel sampled at the caret's left edge and vertical centre must be in the new text
    // colour.
    EXPECT_EQ(shown.pixelColor(int(std::round(shownCaret.left())), int(shownCaret.center().y())), QColor(20, 90, 220));
    EXPECT_EQ(host.bindingWrites, writes);

    // A text the view reads back otherwise (a non-breaking space reads as a space) is set once:
    // later updates leave the caret where it is.
    host.text = QStringLiteral("10\u00A0km");
    host.update();
    caret = host.textView()->textCursor();
    caret.setPosition(2);
    host.textView()->setTextCursor(caret);
    host.update();
    EXPECT_EQ(host.textView()->textCursor().position(), 2);
}

// The view wraps and measures text exactly as the committed text box does.
TEST(InlineTextBridge, LaysOutTextLikeTheCommittedTextBox)
{
    struct Case
    {
        QString text;
        double size;
        double width;
        EditorTextAlignment alignment;
    };
    // The cases cover fractional sizes and widths, an empty line, a word too long for one line,
    // trailing and centre alignment, and mixed right-to-left text.
    const Case cases[] = {
        {QStringLiteral("Hello"), 28, 250, EditorTextAlignment::leading},
        {QStringLiteral("A longer line that has to wrap twice or more inside the box"), 13.16, 117.5,
         EditorTextAlignment::leading},
        {QStringLiteral("first\nsecond\n\nfourth after an empty line"), 21.7, 180.25, EditorTextAlignment::center},
        {QStringLiteral("Averyveryveryverylongwordwithoutanyspacesatall"), 30, 120, EditorTextAlignment::trailing},
        {QStringLiteral("\u05E9\u05DC\u05D5\u05DD world \u0645\u0631\u062D\u0628\u0627"), 24, 200,
         EditorTextAlignment::leading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QFont font = textFont(c.size);
        QWidget window;
        window.resize(600, 500);
        InlineEditingTextView view(&window);
        view.resize(int(std::ceil(c.width)), 400);
        window.show();
        // The widget is sized to the ceiling of the width, but the layout width is set to the
        // exact fraction, so wrapping uses the same width as EditorTextLayout.
        view.setLayoutWidth(c.width);
        view.applyActiveEditorStyle(font, Qt::black, c.alignment);
        view.setPlainText(c.text);
        const EditorTextLayout committed(c.text, font, c.alignment, c.width);

        double height = 0;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
            height += view.document()->documentLayout()->blockBoundingRect(block).height();
        // Line starts must match exactly, while the summed block heights may differ by up to 1
        // point.
        EXPECT_EQ(view.shownLineStarts(), committed.lineStarts());
        EXPECT_NEAR(height, committed.height(), 1.0);
    }
}
