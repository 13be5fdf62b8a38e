/*
 * Tests text annotations in the editor. The tests cover how box widths and preview font sizes are
 * derived, how font names resolve, how the state measures and normalises text boxes, and how style
 * commands split between the selected text, the draft and the undo history. Metric tests call
 * TextBoxMetrics and EditorFontResolver directly. State tests go through an EditorState built on a
 * 2000 by 1000 picture. The layout tests compare an EditorTextLayout updated in place with a
 * freshly built one, and with a whole-paragraph QTextLayout, expecting the same line starts,
 * heights and pixels.
 */
#include "Editor/Text/EditorFontResolver.h"
#include "Editor/Text/EditorTextLayout.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "EditorTestContext.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The default start and end share one x, so the stored width is zero and boxes fall back to their
// default width. When end x differs, the stored width is the gap times the canvas rectangle's
// width. The lineWidth of 28 matches the default style's font size seen in later tests.
EditorAnnotation textAnnotation(const QString& text, double startX = 0.1, double endX = 0.1)
{
    EditorAnnotation annotation;
    annotation.tool = EditorTool::text;
    annotation.start = QPointF(startX, 0.2);
    annotation.end = QPointF(endX, 0.2);
    annotation.text = text;
    annotation.textStyle = EditorTextStyle();
    annotation.lineWidth = 28;
    return annotation;
}

class EditorText : public ::testing::Test
{
protected:
    EditorText()
    {
        // 2000 x 1000 points.
        screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(2000, 1000));
        state = context.makeState(screenshot);
    }

    // Selects one annotation, as a click would.
    void select(const EditorAnnotation& annotation)
    {
        // Both the single and the multiple selection are set. The style tests below only change an
        // annotation when it is the one selected text.
        state->setSelectedAnnotationID(annotation.id);
        state->setSelectedAnnotationIDs({annotation.id});
    }

    EditorTestContext context;
    QString screenshot;
    std::unique_ptr<EditorState> state;
};

} // namespace

TEST(TextBoxMetrics, BoxWidthsFollowTheStoredWidthWithinLimits)
{
    // The rows require widths capped at 1.2 times the reference (900 in 500 gives 600) and never
    // below 80 (30 in 500 gives 80). A stored 0 or 1 is replaced by a default: 250 for a reference
    // of 500, 120 for 100, and 80 for 50.
    const struct
    {
        double stored;
        double reference;
        double width;
    } cases[] = {
        {0, 500, 250},
        {0, 50, 80},
        {0, 100, 120},
        {30, 500, 80},
        {900, 500, 600},
        {1, 500, 250},
        {300, 500, 300},
        // A reference narrower than 80 / 1.2 still allows 80.
        {900, 20, 80},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.stored) + " in " + std::to_string(test.reference));
        EXPECT_DOUBLE_EQ(TextBoxMetrics::boxWidth(test.stored, test.reference), test.width);
    }
}

TEST(TextBoxMetrics, TextSizesScaleFromImageToCanvas)
{
    EditorTextStyle style;
    const QSizeF image(2000, 1000);
    // The canvas is a quarter of the image's size, so the default size of 28 becomes 7.
    EXPECT_DOUBLE_EQ(TextBoxMetrics::previewScaledStyle(style, QRectF(0, 0, 500, 250), image).fontSize, 7);
    // At 0.5 % of its size the scale is 0.01 and the size 0.28, raised to 1.
    EXPECT_DOUBLE_EQ(TextBoxMetrics::previewScaledStyle(style, QRectF(0, 0, 10, 5), image).fontSize, 1);
    // A zero-width canvas, or no image size at all, leaves the size unscaled at 28.
    EXPECT_DOUBLE_EQ(TextBoxMetrics::previewScaledStyle(style, QRectF(0, 0, 0, 5), image).fontSize, 28);
    EXPECT_DOUBLE_EQ(TextBoxMetrics::previewScaledStyle(style, QRectF(0, 0, 500, 250), std::nullopt).fontSize, 28);
    style.fontSize = 0.5;
    // A size below 1 is raised to 1 even when nothing is scaled.
    EXPECT_DOUBLE_EQ(TextBoxMetrics::previewScaledStyle(style, QRectF(), std::nullopt).fontSize, 1);
}

TEST(EditorFontResolver, UnknownFontsFallBackToTheSystemFontWithTheirTraits)
{
    EditorTextStyle style;
    style.fontName = QStringLiteral("No Such Font Family");
    style.isBold = true;
    style.isItalic = true;
    style.fontSize = 31;
    const QFont font = EditorFontResolver::font(style);
    // An unknown family falls back to the system's general font, but bold, italic and the point
    // size still come from the style.
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 31);

    // The first installed family is used so the test does not depend on any particular font name.
    // The assertion stops the test where no fonts are installed.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    style.fontName = installed;
    style.isBold = false;
    style.isItalic = false;
    const QFont named = EditorFontResolver::font(style);
    EXPECT_EQ(named.family(), installed);
    EXPECT_EQ(named.weight(), QFont::Normal);
    EXPECT_FALSE(named.italic());
}

TEST_F(EditorText, MeasuresBoxesWithTheirWidthRuleAndAtLeast18High)
{
    const QRectF wide(0, 0, 500, 250);
    const QRectF narrow(0, 0, 50, 25);
    // With a zero stored width, the 500 rectangle gets the default of half, 250. In the 50
    // rectangle the minimum of 80 wins.
    EXPECT_EQ(state->measuredTextLayoutSize(textAnnotation(QStringLiteral("Hi")), wide).width(), 250);
    EXPECT_EQ(state->measuredTextLayoutSize(textAnnotation(QStringLiteral("Hi")), narrow).width(), 80);
    // Stored widths of 30 and 900 points in a 500-point rectangle.
    EXPECT_EQ(state->measuredTextLayoutSize(textAnnotation(QStringLiteral("Hi"), 0.1, 0.16), wide).width(), 80);
    EXPECT_EQ(state->measuredTextLayoutSize(textAnnotation(QStringLiteral("Hi"), 0.1, 1.9), wide).width(), 600);
    // A word in a tiny font still measures 18; heights are whole points.
    const QSizeF tiny = state->measuredTextLayoutSize(textAnnotation(QStringLiteral("word")), narrow);
    EXPECT_EQ(tiny.height(), 18);
    const QSizeF large =
        state->measuredTextLayoutSize(textAnnotation(QStringLiteral("word")), QRectF(0, 0, 2000, 1000));
    EXPECT_GT(large.height(), 28);
    EXPECT_EQ(large.height(), std::ceil(large.height()));
    // More lines, more height: a long text wraps within the width.
    const QSizeF wrapped = state->measuredTextLayoutSize(
        textAnnotation(QStringLiteral("many words that will not fit on one line")), QRectF(0, 0, 2000, 1000));
    // The wrapped text must be taller than two single lines, less 2 points.
    EXPECT_GT(wrapped.height(), 2 * large.height() - 2);
    // Without text, the box measures the placeholder.
    EditorAnnotation placeholder = textAnnotation(QString());
    // reset() leaves no text at all, which is different from an empty string. That box must
    // measure exactly like the word "Text".
    placeholder.text.reset();
    EXPECT_EQ(state->measuredTextLayoutSize(placeholder, QRectF(0, 0, 2000, 1000)),
              state->measuredTextLayoutSize(textAnnotation(QStringLiteral("Text")), QRectF(0, 0, 2000, 1000)));
}

TEST_F(EditorText, NormalisesTheBoxBackToImageFractions)
{
    // The box's position is the annotation's start fraction, not shifted by the rectangle's
    // origin. Its size is the measured size divided by the rectangle's 1000 by 500.
    const QRectF rect(100, 50, 1000, 500);
    const EditorAnnotation text = textAnnotation(QStringLiteral("Hello"), 0.1, 0.3);
    const QSizeF size = state->measuredTextLayoutSize(text, rect);
    const QRectF box = state->normalizedTextBoxRect(text, rect);
    EXPECT_DOUBLE_EQ(box.x(), 0.1);
    EXPECT_DOUBLE_EQ(box.y(), 0.2);
    EXPECT_DOUBLE_EQ(box.width(), size.width() / 1000);
    EXPECT_DOUBLE_EQ(box.height(), size.height() / 500);
    // A zero-width rectangle gives an empty rectangle at the origin.
    EXPECT_EQ(state->normalizedTextBoxRect(text, QRectF(0, 0, 0, 10)), QRectF(0, 0, 0, 0));
}

TEST_F(EditorText, SizeCommandsClampAndRecordOneStep)
{
    const EditorAnnotation text = textAnnotation(QStringLiteral("Note"));
    state->setAnnotations({text});
    select(text);

    // 4 is raised to the minimum of 8, and 400 is capped at 320. Each clamped change still records
    // one undo step and one log line.
    state->applyTextSize(4);
    EXPECT_EQ(state->inlineTextDraftStyle().fontSize, 8);
    state->applyTextSize(400);
    EXPECT_EQ(state->inlineTextDraftStyle().fontSize, 320);
    EXPECT_EQ(state->annotations().first().textStyle->fontSize, 320);
    EXPECT_EQ(state->undoStack().size(), 2);

    state->applyTextSize(40);
    EXPECT_EQ(state->annotations().first().textStyle->fontSize, 40);
    // A size command also writes the size into the annotation's lineWidth.
    EXPECT_EQ(state->annotations().first().lineWidth, 40);
    EXPECT_EQ(state->effectiveTextSize(), 40);
    EXPECT_EQ(state->undoStack().size(), 3);
    // The same size again changes nothing and logs nothing.
    state->applyTextSize(40);
    EXPECT_EQ(state->undoStack().size(), 3);
    EXPECT_EQ(context.loggedMessages(), QStringList({QStringLiteral("text size set 8 for ") + text.label(),
                                                     QStringLiteral("text size set 320 for ") + text.label(),
                                                     QStringLiteral("text size set 40 for ") + text.label()}));
}

TEST_F(EditorText, StyleCommandsChangeTheSelectedTextOnlyWhenItReallyChanges)
{
    const EditorAnnotation text = textAnnotation(QStringLiteral("Note"));
    state->setAnnotations({text});
    select(text);

    // The second bold changes nothing and the empty font name is ignored. So these six calls leave
    // four undo steps and four log lines.
    state->setTextBold(true);
    state->setTextBold(true);
    state->setTextItalic(true);
    state->applyTextAlignment(EditorTextAlignment::center);
    state->applyTextFont(QStringLiteral("Georgia"));
    state->applyTextFont(QString());

    const EditorTextStyle style = *state->annotations().first().textStyle;
    EXPECT_TRUE(style.isBold);
    EXPECT_TRUE(style.isItalic);
    EXPECT_EQ(style.alignment, EditorTextAlignment::center);
    EXPECT_EQ(style.fontName, QStringLiteral("Georgia"));
    // The draft style follows the single selected text's style.
    EXPECT_EQ(state->inlineTextDraftStyle(), style);
    EXPECT_EQ(state->undoStack().size(), 4);
    EXPECT_EQ(context.loggedMessages(), QStringList({QStringLiteral("text bold enabled for ") + text.label(),
                                                     QStringLiteral("text italic enabled for ") + text.label(),
                                                     QStringLiteral("text alignment set to center for ") + text.label(),
                                                     QStringLiteral("text font set to Georgia for ") + text.label()}));
    // Undo takes the style back one step at a time.
    state->performUndo();
    // Only the last step, the font, is undone. The name returns to the default style's family,
    // while bold, italic and alignment stay.
    EXPECT_EQ(state->annotations().first().textStyle->fontName, QStringLiteral("SF Pro Text"));
}

TEST_F(EditorText, WithoutASingleSelectedTextOnlyTheDraftChanges)
{
    const EditorAnnotation text = textAnnotation(QStringLiteral("Note"));
    const EditorAnnotation other = textAnnotation(QStringLiteral("Other"));
    state->setAnnotations({text, other});
    // Two selected annotations.
    state->setSelectedAnnotationID(text.id);
    state->setSelectedAnnotationIDs({text.id, other.id});
    // With two annotations selected, bold and size reach only the draft. The first annotation
    // keeps size 28 and no bold.
    state->setTextBold(true);
    state->applyTextSize(64);
    EXPECT_FALSE(state->annotations().first().textStyle->isBold);
    EXPECT_EQ(state->annotations().first().textStyle->fontSize, 28);
    EXPECT_TRUE(state->inlineTextDraftStyle().isBold);
    EXPECT_EQ(state->inlineTextDraftStyle().fontSize, 64);

    // An inline editor open.
    select(text);
    // An open inline editor sends style commands to the draft, even with one text selected. Across
    // this whole test nothing is recorded or logged.
    state->setInlineTextAnchor(QPointF(0.5, 0.5));
    state->setTextItalic(true);
    EXPECT_FALSE(state->annotations().first().textStyle->isItalic);
    EXPECT_TRUE(state->inlineTextDraftStyle().isItalic);
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_TRUE(context.loggedMessages().isEmpty());
}

TEST(EditorTextLayout, BreaksLinesAtLineFeedsAndAlignsThem)
{
    EditorTextStyle style;
    const QFont font = EditorFontResolver::font(style);
    // Arguments are the text, font, alignment and box width in points.
    const EditorTextLayout one(QStringLiteral("a"), font, EditorTextAlignment::leading, 300);
    const EditorTextLayout three(QStringLiteral("a\n\nb"), font, EditorTextAlignment::center, 300);
    EXPECT_EQ(one.lineCount(), 1);
    // The empty line between the two line feeds counts as a line of its own.
    EXPECT_EQ(three.lineCount(), 3);
    EXPECT_NEAR(three.height(), 3 * one.height(), 3);
    // The box width is the width it was given, not the width of its text.
    EXPECT_EQ(three.boxSize().width(), 300);
}

namespace {

// Long enough to wrap many times at the widths below, so an edit near its start moves the breaks
// of every later line.
const QString longParagraph = QStringLiteral(
    "Measure twice, cut once: a paragraph long enough to wrap many times inside a narrow box, with words of quite "
    "different widths in it, some short, some extraordinarily long, and a few more sentences after that so that a "
    "change near its start moves the breaks of every line below it. The end comes only after several more words.");

struct LayoutEdit
{
    const char* name;
    // The texts the kept layout is given one after another.
    QStringList texts;
};

// Both helpers take the text by value, so the shared paragraph stays unchanged for later cases.
QString inserted(QString text, qsizetype at, const QString& what) { return text.insert(at, what); }
QString removed(QString text, qsizetype at, qsizetype count) { return text.remove(at, count); }

QStringList typedOneByOne(const QString& start, qsizetype at, const QString& typed)
{
    // Returns the start text followed by one text per typed prefix. For position 3 and typed "ab",
    // that is start, start with "a" at 3, and start with "ab" at 3, as if each key were typed into
    // the same spot.
    QStringList texts{start};
    for (qsizetype count = 1; count <= typed.size(); ++count)
        texts.append(inserted(start, at, typed.left(count)));
    return texts;
}

// The layout drawn in black on white.
QImage drawn(const EditorTextLayout& layout, double width)
{
    // The width and height are truncated to whole pixels, plus 2, so drawing at (1, 1) leaves a
    // one-pixel margin on every side.
    QImage image(int(width) + 2, int(layout.height()) + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.draw(painter, QPointF(1, 1), Qt::black);
    return image;
}

} // namespace

// A kept layout given new text lays it out and draws it as a fresh layout of that text would,
// whatever the change.
TEST(EditorTextLayout, AKeptLayoutGivenNewTextLaysOutAsAFreshOne)
{
    const QString twoParagraphs = longParagraph + QStringLiteral("\n") + longParagraph;
    // Right-to-left characters plus a space. Inserting them at the start changes the first
    // paragraph's direction.
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd ");
    const QList<LayoutEdit> edits = {
        {"insertion mid-paragraph shifts later breaks",
         {longParagraph, inserted(longParagraph, 20, QStringLiteral("considerably "))}},
        {"deletion pulls words back", {longParagraph, removed(longParagraph, 10, 22)}},
        {"deleting everything", {longParagraph, QString()}},
        {"newline inserted mid-paragraph", {longParagraph, inserted(longParagraph, 120, QStringLiteral("\n"))}},
        {"newline removed joins paragraphs", {twoParagraphs, removed(twoParagraphs, longParagraph.size(), 1)}},
        {"trailing newline and empty paragraphs",
         {longParagraph, longParagraph + QStringLiteral("\n"), longParagraph + QStringLiteral("\n\n\nx")}},
        {"paste of a long run", {longParagraph, inserted(longParagraph, 60, longParagraph + longParagraph)}},
        {"undo of a paste", {longParagraph, inserted(longParagraph, 60, longParagraph), longParagraph}},
        {"typing at the end", typedOneByOne(longParagraph, longParagraph.size(), QStringLiteral(" and more words"))},
        {"typing in the middle", typedOneByOne(twoParagraphs, 150, QStringLiteral("inserted words here "))},
        {"typing a word too long for a line",
         typedOneByOne(longParagraph, 40, QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis"))},
        {"a run of spaces", {longParagraph, inserted(longParagraph, 90, QString(300, QLatin1Char(' ')))}},
        {"a paragraph that turns right to left", {twoParagraphs, inserted(twoParagraphs, 0, hebrew)}},
        {"one that turns back", {hebrew + twoParagraphs, twoParagraphs}},
    };
    EditorTextStyle style;
    style.fontSize = 28;
    const QFont font = EditorFontResolver::font(style);
    for (const EditorTextAlignment alignment : {EditorTextAlignment::leading, EditorTextAlignment::center}) {
        for (const double width : {131.0, 250.0, 377.5}) {
            for (const LayoutEdit& edit : edits) {
                SCOPED_TRACE(::testing::Message() << edit.name << ", width " << width);
                // Each layout starts from its edit's first text, so the first setText in the loop
                // also checks that setting the same text again keeps the layout intact.
                EditorTextLayout kept(edit.texts.front(), font, alignment, width, 0.61);
                for (const QString& text : edit.texts) {
                    // The kept layout is updated in place through every text in turn. After each
                    // step it must match a layout built from scratch with the same font,
                    // alignment, width and last argument.
                    kept.setText(text);
                    const EditorTextLayout fresh(text, font, alignment, width, 0.61);
                    ASSERT_EQ(kept.lineStarts(), fresh.lineStarts()) << qPrintable(text);
                    // Heights must be exactly equal, not just close.
                    ASSERT_EQ(kept.height(), fresh.height());
                    // What it drew before the change is drawn anew where the change reaches.
                    if (width == 250.0)
                        ASSERT_EQ(drawn(kept, width), drawn(fresh, width)) << qPrintable(text);
                }
            }
        }
    }
}

// A key lays out again the line it lands in and its neighbours, not the whole paragraph.
TEST(EditorTextLayout, AKeyLaysOutOnlyTheLinesAroundIt)
{
    EditorTextStyle style;
    style.fontSize = 28;
    const QFont font = EditorFontResolver::font(style);
    const QString text = longParagraph + longParagraph + longParagraph;
    // Construction lays out every line, which is what linesLaidOutByLastChange reports before any
    // edit.
    EditorTextLayout layout(text, font, EditorTextAlignment::leading, 250);
    ASSERT_GT(layout.lineCount(), 30);
    EXPECT_EQ(layout.linesLaidOutByLastChange(), layout.lineCount());
    // Appending one character at the end must lay out at most three lines.
    layout.setText(text + QStringLiteral("x"));
    EXPECT_LE(layout.linesLaidOutByLastChange(), 3);
    // Mid-paragraph, a key that moves no break stops where the old breaks start again.
    layout.setText(inserted(text + QStringLiteral("x"), text.size() / 2, QStringLiteral("i")));
    EXPECT_LE(layout.linesLaidOutByLastChange(), 5);
}

// Lines break where a layout of the whole paragraph at once breaks them.
TEST(EditorTextLayout, BreaksWhereAWholeParagraphLayoutBreaks)
{
    EditorTextStyle style;
    style.fontSize = 28;
    const QFont font = EditorFontResolver::font(style);
    const QString text = longParagraph + QStringLiteral("\n\n") + longParagraph;
    // The widths run 90, 101.7 and so on up to about 417.6, 29 in all, so many different break
    // positions are covered.
    for (double width = 90; width < 420; width += 11.7) {
        SCOPED_TRACE(width);
        // The reference lays out the whole text as one paragraph. Line feeds become line
        // separators so they still force breaks, and the same reference device keeps the
        // measurements identical.
        QTextLayout whole(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font,
                          EditorTextLayout::referenceDevice());
        QTextOption option;
        // Lines break at word boundaries, or anywhere inside a word wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        whole.setTextOption(option);
        QList<int> starts;
        double height = 0;
        whole.beginLayout();
        for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
            // Leading is included in each line's height, which the summed height below relies on.
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            starts.append(line.textStart());
            height += line.height();
        }
        whole.endLayout();
        const EditorTextLayout layout(text, font, EditorTextAlignment::leading, width);
        EXPECT_EQ(layout.lineStarts(), starts);
        // The summed height is rounded up, matching the layout's whole-point heights.
        EXPECT_EQ(layout.height(), std::ceil(height));
    }
}
