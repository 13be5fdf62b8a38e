// The inline text box on the canvas: it shows and edits the editor's inline text, commits and
// cancels through the editor, and draws its text where the committed text box draws it.
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Text/EditorTextLayout.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "TextViewsFixture.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QRectF frameAt(const QRectF& imageRect, QPointF anchor, double width, double height)
{
    return QRectF(imageRect.left() + anchor.x() * imageRect.width(), imageRect.top() + anchor.y() * imageRect.height(),
                  width, height);
}

} // namespace

TEST(InlineTextEditor, TypingGoesIntoTheEditorsInlineTextAndReturnCommits)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    state.setTool(EditorTool::text);
    state.setInlineTextAnchor(QPointF(0.2, 0.3));
    state.setInlineTextSelectAllToken(state.inlineTextSelectAllToken() + 1);
    InlineTextEditorView box(state, fixture.canvas.get());
    box.present(frameAt(fixture.imageRect(), QPointF(0.2, 0.3), 150, 34), fixture.imageRect());
    QTest::qWait(50);
    ASSERT_TRUE(box.container()->textView()->hasFocus());
    EXPECT_TRUE(state.isInlineTextFocused());

    QTest::keyClicks(box.container()->textView(), "Ship it");
    EXPECT_EQ(state.inlineTextValue(), "Ship it");
    QTest::keyClick(box.container()->textView(), Qt::Key_Return);
    EXPECT_FALSE(state.inlineTextAnchor());
    ASSERT_EQ(state.annotations().size(), 1);
    EXPECT_EQ(state.annotations().front().text, "Ship it");
}

TEST(InlineTextEditor, EscapeLeavesAnEditedAnnotationAsItWas)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    EditorAnnotation text;
    text.tool = EditorTool::text;
    text.start = QPointF(0.1, 0.1);
    text.end = QPointF(0.4, 0.1);
    text.text = QStringLiteral("Before");
    text.textStyle = EditorTextStyle();
    state.setAnnotations({text});
    state.setEditingTextAnnotationID(text.id);
    state.setInlineTextAnchor(text.start);
    state.setInlineTextValue(*text.text);
    InlineTextEditorView box(state, fixture.canvas.get());
    box.present(frameAt(fixture.imageRect(), text.start, 200, 40), fixture.imageRect());
    QTest::qWait(50);
    QTest::keyClicks(box.container()->textView(), "After");
    EXPECT_EQ(state.inlineTextValue(), "After");
    QTest::keyClick(box.container()->textView(), Qt::Key_Escape);
    EXPECT_FALSE(state.inlineTextAnchor());
    ASSERT_EQ(state.annotations().size(), 1);
    EXPECT_EQ(state.annotations().front().text, "Before");
}

TEST(InlineTextEditor, TheTextViewFollowsTheDraftStyleAndColour)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    state.setInlineTextAnchor(QPointF(0.2, 0.3));
    state.setInlineTextValue(QStringLiteral("Styled"));
    InlineTextEditorView box(state, fixture.canvas.get());
    const QRectF frame = frameAt(fixture.imageRect(), QPointF(0.2, 0.3), 150, 34);
    box.present(frame, fixture.imageRect());
    const double smallSize = box.container()->textView()->font().pointSizeF();

    EditorTextStyle style = state.inlineTextDraftStyle();
    style.fontSize = 56;
    style.isBold = true;
    style.alignment = EditorTextAlignment::center;
    state.setInlineTextDraftStyle(style);
    state.setSelectedColor(QColor(40, 160, 60));
    box.present(frame, fixture.imageRect());
    InlineEditingTextView* view = box.container()->textView();
    // Sizes are image points scaled to the canvas.
    EXPECT_NEAR(view->font().pointSizeF(), smallSize * 2, 0.01);
    EXPECT_EQ(view->font().weight(), QFont::Bold);
    EXPECT_EQ(view->textAlignment(), EditorTextAlignment::center);
    EXPECT_EQ(view->palette().color(QPalette::Text), QColor(40, 160, 60));
}

// What is typed is drawn where the committed text box draws it: the glyphs do not move on commit.
TEST(InlineTextEditor, TextIsDrawnWhereTheCommittedTextBoxDrawsIt)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    const QString typed = QStringLiteral("Measure twice, cut once. The text wraps onto a second line.");
    state.setInlineTextAnchor(QPointF(0.25, 0.4));
    state.setInlineTextValue(typed);
    const QRectF imageRect = fixture.imageRect();
    const EditorTextStyle own = state.inlineTextDraftStyle();
    const EditorTextStyle scaled = state.previewScaledTextStyle(own, imageRect);
    const double width = 250 * (imageRect.width() / 1440.0);
    // The canvas lays committed text out in image points and draws it at the display scale.
    const EditorTextLayout committed(typed, EditorState::font(own), scaled.alignment, width,
                                     TextBoxMetrics::layoutScale(own, scaled));
    const QRectF frame = frameAt(imageRect, QPointF(0.25, 0.4), width, std::max(committed.height(), 34.0));

    InlineTextEditorView box(state, fixture.canvas.get());
    QElapsedTimer sincePresented;
    sincePresented.start();
    box.present(frame, imageRect);
    // After the box's select-all passes: once the later one is due, one turn of the event loop runs
    // it, however late the test gets there. Then a caret at the start, no selection.
    QTest::qWaitFor([&] { return sincePresented.elapsed() > InlineTextFieldView::secondSelectAllDelayMilliseconds; });
    QCoreApplication::processEvents();
    box.container()->textView()->setTextCursor(QTextCursor(box.container()->textView()->document()));
    box.container()->textView()->clearFocus();
    TextViewsFixture::settle();

    // The box's own text, black on its white, against the committed layout drawn on white.
    const QImage shown = box.grab(box.container()->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::TextAntialiasing);
        committed.draw(painter, QPointF(0, 0), Qt::black);
    }
    auto inkBounds = [](const QImage& image) {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                // Dark in every channel: text, not the accent outline.
                if (qRed(image.pixel(x, y)) < 110 && qGreen(image.pixel(x, y)) < 110 && qBlue(image.pixel(x, y)) < 110)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    const QRect shownInk = inkBounds(shown);
    const QRect expectedInk = inkBounds(expected);
    ASSERT_FALSE(expectedInk.isEmpty());
    EXPECT_LE(std::abs(shownInk.left() - expectedInk.left()), 1);
    EXPECT_LE(std::abs(shownInk.top() - expectedInk.top()), 1);
    EXPECT_LE(std::abs(shownInk.right() - expectedInk.right()), 1);
    EXPECT_LE(std::abs(shownInk.bottom() - expectedInk.bottom()), 1);
}

// While typing, lines break where they break once the text is committed, whatever the display
// scale: the box lays its text out in image points, as the committed text box does.
TEST(InlineTextEditor, LinesBreakWhileTypingAsTheyBreakOnceCommitted)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    const QString typed = QStringLiteral("Measure twice, cut once: a sentence long enough to wrap several times "
                                         "inside a narrow box, with words of quite different widths in it.");
    state.setInlineTextAnchor(QPointF(0.1, 0.1));
    state.setInlineTextValue(typed);
    EditorTextStyle style = state.inlineTextDraftStyle();
    style.fontName.clear();
    style.fontSize = 28;
    state.setInlineTextDraftStyle(style);
    const QSizeF imageSize = *state.imagePointSize();
    for (const double displayScale : {0.37, 0.61}) {
        SCOPED_TRACE(displayScale);
        const QRectF imageRect(fixture.imageRect().topLeft(), imageSize * displayScale);
        const EditorTextStyle own = state.inlineTextDraftStyle();
        const EditorTextStyle scaled = state.previewScaledTextStyle(own, imageRect);
        const double scale = TextBoxMetrics::layoutScale(own, scaled);
        const QRectF frame = state.inlineText().inlineTextEditorFrame(QPointF(0.1, 0.1), imageRect, QSizeF(900, 600));
        const EditorTextLayout committed(typed, EditorState::font(own), own.alignment, frame.width(), scale);
        ASSERT_GT(committed.lineCount(), 2);
        // The box is measured as the text it shows.
        EXPECT_NEAR(frame.height(), std::max(committed.height(), InlineTextEditing::minimumEditorHeight), 1.0);

        // Boxes of many widths: a font sized for the canvas breaks differently at some of them.
        for (double imageWidth = 120; imageWidth < 400; imageWidth += 7.3) {
            SCOPED_TRACE(imageWidth);
            const double width = imageWidth * scale;
            const EditorTextLayout expected(typed, EditorState::font(own), own.alignment, width, scale);
            InlineTextEditorView box(state, fixture.canvas.get());
            box.present(frameAt(imageRect, QPointF(0.1, 0.1), width, expected.boxSize().height()), imageRect);
            InlineEditingTextView* view = box.container()->textView();
            // The paragraphs' heights, less the document's margin below the last one.
            double height = -view->document()->documentMargin();
            for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
                height += view->document()->documentLayout()->blockBoundingRect(block).height();
            EXPECT_EQ(view->shownLineStarts(), expected.lineStarts());
            EXPECT_NEAR(std::ceil(height * scale), expected.height(), 1.0);
        }
    }
}

namespace {

// Set once the select-all passes of a box presented just before have run: timers due earlier fire
// first.
std::shared_ptr<bool> afterTheSelectAllPasses()
{
    auto over = std::make_shared<bool>(false);
    QTimer::singleShot(InlineTextFieldView::secondSelectAllDelayMilliseconds + 1, [over] { *over = true; });
    return over;
}

void moveCaret(InlineEditingTextView& view, int position)
{
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(position);
    view.setTextCursor(cursor);
}

} // namespace

// Edits anywhere in the text, not only typing at its end, keep the lines and the box's height where
// the committed text box has them.
TEST(InlineTextEditor, LinesBreakAsCommittedAfterEditsAnywhereInTheText)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    EditorTextStyle style = state.inlineTextDraftStyle();
    style.fontName.clear();
    style.fontSize = 28;
    state.setInlineTextDraftStyle(style);
    const QString start = QStringLiteral("Measure twice, cut once: a sentence long enough to wrap several times "
                                         "inside a narrow box, with words of quite different widths in it.");
    state.setInlineTextAnchor(QPointF(0.1, 0.1));
    state.setInlineTextValue(start);
    const QRectF imageRect(fixture.imageRect().topLeft(), *state.imagePointSize() * 0.61);
    const QRectF frame = state.inlineText().inlineTextEditorFrame(QPointF(0.1, 0.1), imageRect, QSizeF(900, 600));
    InlineTextEditorView box(state, fixture.canvas.get());
    box.present(frame, imageRect);
    const std::shared_ptr<bool> selectAllPassesOver = afterTheSelectAllPasses();
    InlineEditingTextView& view = *box.container()->textView();
    // Once both of the box's select-all passes are over, edits go where the caret is put.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus() && *selectAllPassesOver; }));

    struct Edit
    {
        const char* name;
        std::function<void()> apply;
    };
    const QList<Edit> edits = {
        {"typing mid-paragraph shifts later breaks",
         [&] {
             moveCaret(view, 9);
             QTest::keyClicks(&view, "considerably ");
         }},
        {"deleting a word pulls words back",
         [&] {
             moveCaret(view, 22);
             for (int key = 0; key < 13; ++key)
                 QTest::keyClick(&view, Qt::Key_Backspace);
         }},
        {"a line break inserted",
         [&] {
             moveCaret(view, 40);
             view.insertPlainText(QStringLiteral("\n"));
         }},
        {"a long run pasted",
         [&] {
             moveCaret(view, 60);
             view.insertPlainText(start + QStringLiteral(" ") + start);
         }},
        {"the paste undone", [&] { view.undo(); }},
        {"typing at the end",
         [&] {
             moveCaret(view, int(view.toPlainText().size()));
             QTest::keyClicks(&view, " and a few more words");
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const QString before = state.inlineTextValue();
        edit.apply();
        TextViewsFixture::settle();
        const QString text = state.inlineTextValue();
        ASSERT_EQ(text, view.toPlainText());
        ASSERT_NE(text, before);
        const EditorTextStyle own = state.inlineTextDraftStyle();
        const double scale = TextBoxMetrics::layoutScale(own, state.previewScaledTextStyle(own, imageRect));
        const EditorTextLayout committed(text, EditorState::font(own), own.alignment, frame.width(), scale);
        EXPECT_EQ(view.shownLineStarts(), committed.lineStarts());
        const QRectF measured =
            state.inlineText().inlineTextEditorFrame(QPointF(0.1, 0.1), imageRect, QSizeF(900, 600));
        EXPECT_EQ(measured.height(), std::max(committed.height(), InlineTextEditing::minimumEditorHeight));
    }

    // The edited box beside the committed text drawn by its layout, to look at.
    const EditorTextStyle own = state.inlineTextDraftStyle();
    const double scale = TextBoxMetrics::layoutScale(own, state.previewScaledTextStyle(own, imageRect));
    const EditorTextLayout committed(view.toPlainText(), EditorState::font(own), own.alignment, frame.width(), scale);
    view.clearFocus();
    for (const bool dark : {false, true}) {
        AppearancePalette appearance(dark);
        box.present(QRectF(frame.topLeft(), QSizeF(frame.width(), committed.boxSize().height())), imageRect);
        TextViewsFixture::settle();
        const QImage shown = box.grab().toImage();
        QImage render(shown.width() * 2 + 8, shown.height(), QImage::Format_ARGB32_Premultiplied);
        render.fill(appearancePalette(dark).color(QPalette::Window));
        QPainter painter(&render);
        painter.drawImage(0, 0, shown);
        painter.fillRect(QRect(shown.width() + 8, 0, shown.width(), shown.height()), Qt::white);
        committed.draw(painter, QPointF(shown.width() + 9, 1), Qt::black);
        painter.end();
        saveRender(render, dark ? QStringLiteral("inline-text-after-edits-dark")
                                : QStringLiteral("inline-text-after-edits-light"));
    }
}

namespace {

// Collects what the view's viewport is asked to paint.
class PaintedRegion : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

} // namespace

// The editor presents the box again at every change; a key at the end of a long text then repaints
// the lines around the caret, not the whole text.
TEST(InlineTextEditor, AKeyRepaintsOnlyTheLinesItChanges)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    QString text;
    for (int sentence = 0; sentence < 8; ++sentence)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    state.setInlineTextAnchor(QPointF(0.1, 0.05));
    state.setInlineTextValue(text);
    const QRectF imageRect = fixture.imageRect();
    const QRectF frame = state.inlineText().inlineTextEditorFrame(QPointF(0.1, 0.05), imageRect, QSizeF(900, 600));
    InlineTextEditorView box(state, fixture.canvas.get());
    box.present(frame, imageRect);
    const std::shared_ptr<bool> selectAllPassesOver = afterTheSelectAllPasses();
    InlineEditingTextView& view = *box.container()->textView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus() && *selectAllPassesOver; }));
    moveCaret(view, int(view.toPlainText().size()));
    TextViewsFixture::settle();
    ASSERT_GT(view.viewport()->height(), 100);

    PaintedRegion region;
    view.viewport()->installEventFilter(&region);
    QTest::keyClick(&view, 'x');
    // As the editor does after each change.
    box.present(state.inlineText().inlineTextEditorFrame(QPointF(0.1, 0.05), imageRect, QSizeF(900, 600)), imageRect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return region.paints > 0; }));
    TextViewsFixture::settle();
    EXPECT_FALSE(region.painted.intersects(QRect(0, 0, view.viewport()->width(), 20)))
        << "painted " << region.painted.boundingRect().top() << " to " << region.painted.boundingRect().bottom();
}

namespace {

// The bounds of each run of rows holding ink (dark in every channel): a line of text each, where
// lines do not touch.
QList<QRect> inkLines(const QImage& image)
{
    QList<QRect> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        QRect row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110)
                row |= QRect(x, y, 1, 1);
        }
        if (row.isEmpty())
            inLine = false;
        else if (inLine)
            lines.back() |= row;
        else
            lines.append(row);
        inLine = !row.isEmpty();
    }
    return lines;
}

// Whether `shown` holds the lines of `expected`, each within a point of where it is there (the box
// stands on whole pixels).
::testing::AssertionResult sameInkLines(const QImage& shown, const QImage& expected)
{
    const QList<QRect> ours = inkLines(shown);
    const QList<QRect> theirs = inkLines(expected);
    if (ours.size() != theirs.size())
        return ::testing::AssertionFailure() << ours.size() << " lines shown, " << theirs.size() << " expected";
    for (qsizetype line = 0; line < ours.size(); ++line) {
        const QRect a = ours[line];
        const QRect b = theirs[line];
        if (std::abs(a.left() - b.left()) > 1 || std::abs(a.right() - b.right()) > 1 || std::abs(a.top() - b.top()) > 1
            || std::abs(a.bottom() - b.bottom()) > 1)
            return ::testing::AssertionFailure()
                   << "line " << line << " shown at " << a.x() << "," << a.y() << " " << a.width() << "x" << a.height()
                   << ", expected at " << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// A long pasted text in a box reaching far above and below the canvas (the canvas scrolled to the
// text's middle): the lines in view are drawn where the committed text box draws them, none cut or
// missing, and the caret and a selection show there.
TEST(InlineTextEditor, ALongPastedTextScrolledShowsItsLinesCaretAndSelectionLightAndDark)
{
    QString pasted;
    for (int paragraph = 0; pasted.size() < 200 * 1024; ++paragraph) {
        pasted += QStringLiteral("%1. Measure twice, cut once; ").arg(paragraph);
        pasted += QString(QStringLiteral("words of quite different widths wrap here ")).repeated(paragraph % 5);
        pasted += QLatin1Char('\n');
    }
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppearancePalette appearance(dark);
        TextViewsFixture fixture;
        EditorState& state = *fixture.state;
        state.setTool(EditorTool::text);
        state.setInlineTextAnchor(QPointF(0.25, 0.1));
        const QRectF imageRect = fixture.imageRect();
        const EditorTextStyle own = state.inlineTextDraftStyle();
        const EditorTextStyle scaled = state.previewScaledTextStyle(own, imageRect);
        const double width = 250 * (imageRect.width() / 1440.0);
        InlineTextEditorView box(state, fixture.canvas.get());
        box.present(frameAt(imageRect, QPointF(0.25, 0.1), width, 34), imageRect);
        QTest::qWait(80);
        InlineEditingTextView* view = box.container()->textView();
        ASSERT_TRUE(view->hasFocus());
        auto* data = new QMimeData;
        data->setText(pasted);
        QApplication::clipboard()->setMimeData(data);
        view->paste();
        ASSERT_EQ(state.inlineTextValue(), pasted);

        // The box's top lies 40 canvas heights above the canvas.
        const EditorTextLayout committed(pasted, EditorState::font(own), scaled.alignment, width,
                                         TextBoxMetrics::layoutScale(own, scaled));
        const QRectF frame(imageRect.left() + 0.25 * imageRect.width(), -40 * 600.0, width, committed.height());
        box.present(frame, imageRect);
        view->clearFocus();
        TextViewsFixture::settle();
        const QRect band = frame.toAlignedRect().adjusted(2, 0, -2, 0) & fixture.canvas->rect();
        ASSERT_EQ(band.height(), fixture.canvas->height());

        const QImage shown = fixture.grabCanvas().copy(band).convertToFormat(QImage::Format_RGB32);
        QImage expected(band.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::TextAntialiasing);
            committed.draw(painter, frame.topLeft() - band.topLeft(), Qt::black);
        }
        EXPECT_TRUE(sameInkLines(shown, expected));

        // A caret and a selection among the lines in view.
        const QList<int> starts = view->shownLineStarts();
        // The first line in the view's lower half.
        const auto middle = std::partition_point(starts.begin(), starts.end(), [&](int start) {
            moveCaret(*view, start);
            return view->shownCursorRect().top() < view->height() / 2;
        });
        ASSERT_TRUE(middle - starts.begin() > 10 && starts.end() - middle > 10);
        const int line = int(middle - starts.begin());
        view->setFocus();
        moveCaret(*view, starts[line] + 3);
        TextViewsFixture::settle();
        const QImage withCaret = fixture.grabCanvas();
        const QRectF caret = view->shownCursorRect().translated(view->mapTo(fixture.canvas.get(), QPoint()));
        ASSERT_TRUE(QRectF(fixture.canvas->rect()).contains(caret.center()));
        EXPECT_EQ(withCaret.pixelColor(int(std::round(caret.left())), int(caret.center().y())), view->textColor());

        QTextCursor selection = view->textCursor();
        selection.setPosition(starts[line - 6]);
        selection.setPosition(starts[line - 3] + 4, QTextCursor::KeepAnchor);
        view->setTextCursor(selection);
        TextViewsFixture::settle();
        const QImage withSelection = fixture.grabCanvas();
        const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
        int highlighted = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                highlighted += withSelection.pixelColor(x, y) == highlight ? 1 : 0;
        // Three lines and a few characters, a good part of each line's area.
        EXPECT_GT(highlighted, band.width() * 20);

        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        saveRender(withCaret, QStringLiteral("text-box-long-paste-scrolled-caret") + suffix);
        saveRender(withSelection, QStringLiteral("text-box-long-paste-scrolled-selection") + suffix);
    }
}
