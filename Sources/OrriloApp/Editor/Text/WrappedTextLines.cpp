#include "Editor/Text/WrappedTextLines.h"

#include "Editor/Text/TextAlignmentFlags.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringView>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Characters past a break that can still decide it (break rules look a few characters ahead, and
// the last characters of a stretch are measured without what follows them).
constexpr int breakLookahead = 8;
constexpr int shortestStretch = 32;

} // namespace

WrappedTextLines::WrappedTextLines(const QFont& font, EditorTextAlignment alignment, double lineWidth,
                                   const QPaintDevice* device)
    : m_font(font), m_alignment(textAlignmentFlags(alignment)), m_lineWidth(lineWidth), m_device(device)
{
    // About twice the characters a line holds: most lines break inside their first stretch.
    const double average = QFontMetricsF(m_font, m_device).averageCharWidth();
    const double perLine = average > 0 ? m_lineWidth / average : 0;
    m_firstStretch = int(std::clamp(2 * perLine, double(shortestStretch), 4096.0)) + breakLookahead;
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

WrappedTextLines::Line WrappedTextLines::breakLine(int start, int paragraphEnd, bool rightToLeft) const
{
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    for (int stretch = m_firstStretch;; stretch *= 2) {
        const int end = int(std::min<qint64>(paragraphEnd, qint64(start) + stretch));
        auto layout = std::make_unique<QTextLayout>(m_text.mid(start, end - start), m_font, m_device);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(m_lineWidth);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        const int length = line.textLength();
        if (end == paragraphEnd || start + length + breakLookahead <= end)
            return Line{start, length, end, rightToLeft, line.height(), std::move(layout)};
    }
}

void WrappedTextLines::breakFrom(int start, std::vector<Line>& oldLines, size_t oldFrom, int oldChangeEnd, int shift)
{
    int position = start;
    int end = paragraphEnd(position);
    bool rightToLeft = paragraphIsRightToLeft(position);
    for (;;) {
        Line line = breakLine(position, end, rightToLeft);
        ++m_linesBrokenByLastChange;
        position = line.start + line.length;
        m_lines.push_back(std::move(line));
        if (position >= end) {
            if (end >= m_text.size())
                return;
            position = end + 1;
            end = paragraphEnd(position);
            rightToLeft = paragraphIsRightToLeft(position);
        }
        // Past the change, a line that starts where an old one did breaks as it did.
        const int oldPosition = position - shift;
        if (oldPosition < oldChangeEnd)
            continue;
        while (oldFrom < oldLines.size() && oldLines[oldFrom].start < oldPosition)
            ++oldFrom;
        if (oldFrom < oldLines.size() && oldLines[oldFrom].start == oldPosition
            && oldLines[oldFrom].rightToLeft == rightToLeft) {
            for (size_t index = oldFrom; index < oldLines.size(); ++index) {
                Line& kept = oldLines[index];
                kept.start += shift;
                kept.lookedAtEnd += shift;
                m_lines.push_back(std::move(kept));
            }
            return;
        }
    }
}

void WrappedTextLines::setText(const QString& text)
{
    m_linesBrokenByLastChange = 0;
    if (!m_lines.empty() && text == m_text)
        return;
    const QString oldText = m_text;
    m_text = text;
    std::vector<Line> oldLines;
    oldLines.swap(m_lines);
    if (oldLines.empty()) {
        breakFrom(0, oldLines, 0, 0, 0);
        measure();
        return;
    }
    // The changed span: what the old and the new text do not share at either end.
    const qsizetype shortest = std::min(oldText.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < shortest && oldText.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shortest - prefix && oldText.at(oldText.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    const int changeStart = int(prefix);
    const int oldChangeEnd = int(oldText.size() - suffix);
    const int shift = int(text.size() - oldText.size());

    // Lines whose breaks looked at no changed character stay; a line that looked as far as the end
    // of its paragraph also depends on where the paragraph ends.
    size_t firstChanged = 0;
    while (firstChanged < oldLines.size() && oldLines[firstChanged].lookedAtEnd < changeStart)
        ++firstChanged;
    firstChanged = std::min(firstChanged, oldLines.size() - 1);
    // A change in a paragraph's first strong character turns its lines around: break it whole.
    while (firstChanged > 0
           && oldLines[firstChanged - 1].rightToLeft != paragraphIsRightToLeft(oldLines[firstChanged - 1].start))
        --firstChanged;
    const int start = oldLines[firstChanged].start;
    for (size_t index = 0; index < firstChanged; ++index)
        m_lines.push_back(std::move(oldLines[index]));
    breakFrom(start, oldLines, firstChanged + 1, oldChangeEnd, shift);
    measure();
}

void WrappedTextLines::measure()
{
    m_height = 0;
    for (const Line& line : m_lines)
        m_height += line.height;
}

QList<int> WrappedTextLines::lineStarts() const
{
    QList<int> starts;
    starts.reserve(qsizetype(m_lines.size()));
    for (const Line& line : m_lines)
        starts.append(line.start);
    return starts;
}

void WrappedTextLines::draw(QPainter& painter, const QPointF& topLeft) const
{
    double y = topLeft.y();
    for (const Line& line : m_lines) {
        line.layout->draw(&painter, QPointF(topLeft.x(), y));
        y += line.height;
    }
}
