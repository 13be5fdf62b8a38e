#include "Editor/Text/WrappedTextLines.h"

#include "Editor/Text/TextAlignmentFlags.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringView>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Characters past a break that can still decide it (break rules look a few characters ahead, and
// the last characters of a stretch are measured without what follows them).
constexpr int breakLookahead = 8;
constexpr int shortestStretch = 16;

} // namespace

WrappedTextLines::WrappedTextLines(const QFont& font, EditorTextAlignment alignment, double lineWidth,
                                   const QPaintDevice* device)
    : m_font(font), m_alignment(textAlignmentFlags(alignment)), m_lineWidth(lineWidth), m_device(device)
{
    // About twice the characters a line holds: most lines break inside their first stretch.
    const double average = QFontMetricsF(m_font, m_device).averageCharWidth();
    const double perLine = average > 0 ? m_lineWidth / average : 0;
    m_firstStretch = int(std::clamp(1.0 * perLine, double(shortestStretch), 4096.0)) + breakLookahead;
    setText(QString());
}

int WrappedTextLines::paragraphEnd(int start) const
{
    const qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
    return end < 0 ? int(m_text.size()) : int(end);
}

bool WrappedTextLines::paragraphIsRightToLeft(int position) const
{
    const qsizetype start = position > 0 ? m_text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1 : 0;
    return QStringView(m_text).mid(start, paragraphEnd(int(start)) - start).isRightToLeft();
}

WrappedTextLines::~WrappedTextLines() = default;

std::unique_ptr<QTextLayout> WrappedTextLines::layOut(int start, int end, bool rightToLeft) const
{
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    auto layout = std::make_unique<QTextLayout>(m_text.mid(start, end - start), m_font, m_device);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(m_lineWidth);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

WrappedTextLines::Line WrappedTextLines::breakLine(int start, int paragraphEnd, bool rightToLeft) const
{
    for (int stretch = m_firstStretch;; stretch *= 2) {
        const int end = int(std::min<qint64>(paragraphEnd, qint64(start) + stretch));
        const std::unique_ptr<QTextLayout> layout = layOut(start, end, rightToLeft);
        const QTextLine line = layout->lineAt(0);
        const int length = line.textLength();
        if (end == paragraphEnd || start + length + breakLookahead <= end)
            return Line{start, length, end, rightToLeft, line.height(), 0};
    }
}

WrappedTextLines::Ending WrappedTextLines::breakFrom(int start, std::vector<Line>& into, OldLines& old,
                                                     qsizetype budget)
{
    const qint64 limit = budget < 0 ? std::numeric_limits<qint64>::max() : qint64(start) + budget;
    int position = start;
    int end = paragraphEnd(position);
    bool rightToLeft = paragraphIsRightToLeft(position);
    for (bool first = true;; first = false) {
        if (!first && position >= limit) {
            m_resumeAt = position;
            return Ending::stopped;
        }
        const Line line = breakLine(position, end, rightToLeft);
        ++m_linesBrokenByLastChange;
        position = line.start + line.length;
        into.push_back(line);
        if (position >= end) {
            if (end >= m_text.size()) {
                m_resumeAt = -1;
                return Ending::finished;
            }
            position = end + 1;
            end = paragraphEnd(position);
            rightToLeft = paragraphIsRightToLeft(position);
        }
        // Past the change, a line that starts where an old one did breaks as it did.
        const int oldPosition = position - old.shift;
        if (!old.lines || oldPosition < old.changeEnd)
            continue;
        const std::vector<Line>& lines = *old.lines;
        while (old.from < lines.size() && lines[old.from].start < oldPosition)
            ++old.from;
        if (old.from < lines.size() && lines[old.from].start == oldPosition
            && lines[old.from].rightToLeft == rightToLeft) {
            m_resumeAt = old.resumeAt < 0 ? -1 : old.resumeAt + old.shift;
            return Ending::met;
        }
    }
}

namespace {

// How many characters two texts share at their start, compared a block at a time.
qsizetype commonPrefix(QStringView a, QStringView b)
{
    constexpr qsizetype block = 256;
    const qsizetype shortest = std::min(a.size(), b.size());
    qsizetype same = 0;
    while (same + block <= shortest && std::memcmp(a.utf16() + same, b.utf16() + same, block * sizeof(char16_t)) == 0)
        same += block;
    while (same < shortest && a[same] == b[same])
        ++same;
    return same;
}

// How many characters two texts share at their end, at most `limit`.
qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    constexpr qsizetype block = 256;
    const char16_t* aEnd = a.utf16() + a.size();
    const char16_t* bEnd = b.utf16() + b.size();
    qsizetype same = 0;
    while (same + block <= limit
           && std::memcmp(aEnd - same - block, bEnd - same - block, block * sizeof(char16_t)) == 0)
        same += block;
    while (same < limit && aEnd[-same - 1] == bEnd[-same - 1])
        ++same;
    return same;
}

// Lines [from, to) of `lines` replaced by `fresh`, in place.
template <typename Line>
void replaceLines(std::vector<Line>& lines, size_t from, size_t to, std::vector<Line>& fresh)
{
    const size_t kept = std::min(to - from, fresh.size());
    std::move(fresh.begin(), fresh.begin() + qsizetype(kept), lines.begin() + qsizetype(from));
    if (fresh.size() > kept)
        lines.insert(lines.begin() + qsizetype(to), fresh.begin() + qsizetype(kept), fresh.end());
    else
        lines.erase(lines.begin() + qsizetype(from + kept), lines.begin() + qsizetype(to));
}

} // namespace

void WrappedTextLines::setText(const QString& text, qsizetype budget)
{
    m_linesBrokenByLastChange = 0;
    if (!m_lines.empty() && text == m_text) {
        if (!isComplete())
            continueBreaking(budget);
        return;
    }
    const QString oldText = m_text;
    m_text = text;
    // Old lines a slice of breaking left waiting belong to a text older still.
    m_pendingLines.clear();
    m_pending = OldLines();
    m_firstChangedLine = 0;
    m_lastChangeMovedLines = true;
    if (m_lines.empty()) {
        m_drawn.clear();
        OldLines none;
        breakFrom(0, m_lines, none, budget);
        measureFrom(0);
        return;
    }
    // The changed span: what the old and the new text do not share at either end.
    const qsizetype prefix = commonPrefix(oldText, text);
    const qsizetype suffix = commonSuffix(oldText, text, std::min(oldText.size(), text.size()) - prefix);
    const int changeStart = int(prefix);

    // Lines whose breaks looked at no changed character stay; a line that looked as far as the end
    // of its paragraph also depends on where the paragraph ends. Past every line broken so far
    // (breaking stopped before the change), the last line is broken again and breaking goes on.
    size_t firstChanged = size_t(
        std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& line) { return line.lookedAtEnd >= changeStart; })
        - m_lines.begin());
    firstChanged = std::min(firstChanged, m_lines.size() - 1);
    // A change in a paragraph's first strong character turns its lines around: break it whole.
    while (firstChanged > 0
           && m_lines[firstChanged - 1].rightToLeft != paragraphIsRightToLeft(m_lines[firstChanged - 1].start))
        --firstChanged;
    // Lines above the first one broken again keep their text, and so what is drawn of them.
    std::erase_if(m_drawn, [&](const auto& drawn) { return drawn.first >= m_lines[firstChanged].start; });

    OldLines old{&m_lines, firstChanged + 1, int(oldText.size() - suffix), int(text.size() - oldText.size()),
                 m_resumeAt};
    std::vector<Line> fresh;
    const Ending ending = breakFrom(m_lines[firstChanged].start, fresh, old, budget);
    m_firstChangedLine = int(firstChanged);
    m_lastChangeMovedLines = true;
    switch (ending) {
    case Ending::met: {
        // The same number of lines as tall as before leaves the lines below where they were.
        double oldHeight = 0;
        for (size_t index = firstChanged; index < old.from; ++index)
            oldHeight += m_lines[index].height;
        double freshHeight = 0;
        for (const Line& line : fresh)
            freshHeight += line.height;
        m_lastChangeMovedLines = fresh.size() != old.from - firstChanged || freshHeight != oldHeight;
        for (size_t index = old.from; index < m_lines.size(); ++index) {
            m_lines[index].start += old.shift;
            m_lines[index].lookedAtEnd += old.shift;
        }
        replaceLines(m_lines, firstChanged, old.from, fresh);
        break;
    }
    case Ending::stopped:
        // The old lines after the stop may still be met by the next slices.
        m_pendingLines.assign(m_lines.begin() + qsizetype(std::min(old.from, m_lines.size())), m_lines.end());
        m_pending = old;
        m_pending.lines = &m_pendingLines;
        m_pending.from = 0;
        [[fallthrough]];
    case Ending::finished:
        m_lines.resize(firstChanged);
        m_lines.insert(m_lines.end(), fresh.begin(), fresh.end());
        break;
    }
    measureFrom(firstChanged);
}

void WrappedTextLines::continueBreaking(qsizetype budget)
{
    if (isComplete())
        return;
    const size_t from = m_lines.size();
    const Ending ending = breakFrom(m_resumeAt, m_lines, m_pending, budget);
    if (ending == Ending::met) {
        for (size_t index = m_pending.from; index < m_pendingLines.size(); ++index) {
            Line line = m_pendingLines[index];
            line.start += m_pending.shift;
            line.lookedAtEnd += m_pending.shift;
            m_lines.push_back(line);
        }
    }
    if (ending != Ending::stopped) {
        m_pendingLines.clear();
        m_pending = OldLines();
    }
    measureFrom(from);
}

void WrappedTextLines::measureFrom(size_t index)
{
    double top = index > 0 && index <= m_lines.size() ? m_lines[index - 1].top + m_lines[index - 1].height : 0;
    for (size_t line = index; line < m_lines.size(); ++line) {
        m_lines[line].top = top;
        top += m_lines[line].height;
    }
    m_height = top;
}

QList<int> WrappedTextLines::lineStarts() const
{
    QList<int> starts;
    starts.reserve(qsizetype(m_lines.size()));
    for (const Line& line : m_lines)
        starts.append(line.start);
    return starts;
}

const QTextLayout& WrappedTextLines::drawnLayout(const Line& line) const
{
    constexpr size_t keptForDrawing = 512;
    auto kept = m_drawn.find(line.start);
    if (kept != m_drawn.end())
        return *kept->second;
    if (m_drawn.size() >= keptForDrawing)
        m_drawn.clear();
    return *m_drawn.emplace(line.start, layOut(line.start, line.lookedAtEnd, line.rightToLeft)).first->second;
}

WrappedTextLines::Placement WrappedTextLines::line(int index) const
{
    const Line& line = m_lines.at(size_t(index));
    return Placement{line.start, line.length, line.top, line.height};
}

int WrappedTextLines::lineAt(int position) const
{
    // Where breaking stopped, the next line is not broken yet.
    if (position < 0 || m_lines.empty() || (isComplete() ? position > m_text.size() : position >= m_resumeAt))
        return -1;
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                                        [](int at, const Line& line) { return at < line.start; });
    return std::max(0, int(after - m_lines.begin()) - 1);
}

int WrappedTextLines::lineAtHeight(double y) const
{
    const auto after =
        std::upper_bound(m_lines.begin(), m_lines.end(), y, [](double at, const Line& line) { return at < line.top; });
    return std::max(0, int(after - m_lines.begin()) - 1);
}

double WrappedTextLines::cursorX(int index, int position) const
{
    const Line& line = m_lines.at(size_t(index));
    return drawnLayout(line).lineAt(0).cursorToX(std::clamp(position - line.start, 0, line.length));
}

void WrappedTextLines::draw(QPainter& painter, const QPointF& topLeft, int selectionStart, int selectionEnd,
                            const QTextCharFormat& selected) const
{
    // What the painter can show, in its own coordinates: a long text draws the few lines in view.
    QRectF shown = painter.combinedTransform().inverted().mapRect(QRectF(painter.viewport()));
    if (painter.hasClipping())
        shown &= painter.clipBoundingRect();
    // Glyphs reach a little past their line (accents, tails, italics).
    const double reach = m_font.pointSizeF();
    const double top = shown.top() - topLeft.y() - reach;
    const double bottom = shown.bottom() - topLeft.y() + reach;
    auto line = std::partition_point(m_lines.begin(), m_lines.end(),
                                     [&](const Line& each) { return each.top + each.height < top; });
    for (; line != m_lines.end() && line->top <= bottom; ++line) {
        QList<QTextLayout::FormatRange> selections;
        const int from = std::max(selectionStart, line->start) - line->start;
        const int to = std::min(selectionEnd, line->start + line->length) - line->start;
        if (from < to)
            selections.append(QTextLayout::FormatRange{from, to - from, selected});
        drawnLayout(*line).draw(&painter, QPointF(topLeft.x(), topLeft.y() + line->top), selections);
    }
}
