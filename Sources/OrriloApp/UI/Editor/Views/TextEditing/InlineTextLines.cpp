/*
 * Keeps the wrapped lines of the inline text box, created and filled only when asked for. lines()
 * builds the line set with the current style, reloads the text when it is stale, and returns it;
 * callers then break further slices only as far as they need. setStyle discards the lines and
 * noteChange marks them stale; both take effect at the next call to lines().
 */
#include "UI/Editor/Views/TextEditing/InlineTextLines.h"

#include "Editor/Text/EditorTextLayout.h"

#include <QFontMetricsF>
#include <QTextBlock>

#include <limits>
#include <utility>

namespace {

// Characters broken at a time: about the lines of a view, in a millisecond or so.
constexpr qsizetype slice = 1024;

} // namespace

InlineTextLines::InlineTextLines(std::function<QString()> text) : m_text(std::move(text)) {}

void InlineTextLines::setStyle(const QFont& font, EditorTextAlignment alignment, double width)
{
    // An unchanged style keeps the lines already broken; the style is still stored while no lines
    // exist.
    if (m_lines && m_font == font && m_alignment == alignment && m_width == width)
        return;
    m_font = font;
    m_alignment = alignment;
    m_width = width;
    m_lines.reset();
}

WrappedTextLines& InlineTextLines::lines()
{
    if (!m_lines) {
        m_lines = std::make_unique<WrappedTextLines>(m_font, m_alignment, m_width, EditorTextLayout::referenceDevice());
        // A freshly built line set holds no text yet, so it must be loaded.
        m_stale = true;
    }
    if (m_stale) {
        m_stale = false;
        // The whole current text is reloaded, with one slice's worth of breaking.
        m_lines->setText(m_text(), slice);
    }
    return *m_lines;
}

bool InlineTextLines::breakMore()
{
    WrappedTextLines& lines = this->lines();
    if (lines.isComplete())
        return false;
    lines.continueBreaking(slice);
    return true;
}

const WrappedTextLines& InlineTextLines::through(double height)
{
    // Asked for height 300 with 250 broken, one more slice is broken and the height checked again,
    // until it passes 300 or the text ends.
    while (lines().height() <= height && breakMore()) {
    }
    return lines();
}

int InlineTextLines::lineAt(int position, double lowest)
{
    int index = lines().lineAt(position);
    // Breaking stops once the lines broken so far reach below `lowest`; the caller then gets -1.
    while (index < 0 && lines().height() <= lowest && breakMore())
        index = lines().lineAt(position);
    return index;
}

double InlineTextLines::paragraphTop(const QTextBlock& paragraph)
{
    // An infinite limit breaks until the paragraph's line is found or the text is complete.
    const int index = lineAt(paragraph.position(), std::numeric_limits<double>::infinity());
    return index < 0 ? lines().height() : lines().line(index).top;
}

double InlineTextLines::paragraphHeight(const QTextBlock& paragraph)
{
    // Nothing further is broken here; the answer uses only the lines already broken.
    const WrappedTextLines& lines = this->lines();
    const int first = lines.lineAt(paragraph.position());
    const QTextBlock next = paragraph.next();
    const int after = next.isValid() ? lines.lineAt(next.position()) : -1;
    // One line's spacing is returned when the paragraph's first line is not broken yet. The same
    // holds when its end is unknown: the next paragraph is not yet broken, or this is the last
    // paragraph and the text is incomplete.
    if (first < 0 || (after < 0 && (next.isValid() || !lines.isComplete())))
        return QFontMetricsF(m_font, EditorTextLayout::referenceDevice()).lineSpacing();
    // The last paragraph of a fully broken text ends at the total height.
    const double bottom = after < 0 ? lines.height() : lines.line(after).top;
    return bottom - lines.line(first).top;
}
