/*
 * Fits text into at most two lines at a given width: the first wrapped line as laid out, then
 * everything after it elided at the right. linesFor serves both layout, through heightForWidth,
 * and painting, so the reserved height always matches the lines drawn. setText updates the
 * accessible label and requests new geometry.
 */
#include "UI/StatusBar/TwoLineLabel.h"

#include "UI/Common/AccessibleText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

TwoLineLabel::TwoLineLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    AccessibleText::attachLabel(this, m_text);
}

void TwoLineLabel::setText(const QString& text)
{
    // Unchanged text returns early, with no new layout or repaint.
    if (text == m_text)
        return;
    m_text = text;
    AccessibleText::setLabelText(this, text);
    updateGeometry();
    update();
}

QStringList TwoLineLabel::linesFor(qreal width) const
{
    QStringList lines;
    // Empty text or a width of zero or less yields no lines.
    if (m_text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(m_text, font());
    QTextOption option;
    // Breaks inside a word when needed, so a path without spaces still wraps at the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    lines.append(m_text.mid(first.textStart(), first.textLength()));
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    // `rest` is where the first line ends; all text after it becomes the second line, elided.
    if (rest < m_text.size()) {
        const QString remainder = m_text.mid(rest);
        lines.append(QFontMetricsF(font()).elidedText(remainder, Qt::ElideRight, width));
    }
    return lines;
}

QStringList TwoLineLabel::visibleLines() const { return linesFor(width()); }

int TwoLineLabel::heightForWidth(int width) const
{
    // Reserves at least one line, even for empty text: two lines at a spacing of 17.5 round up to
    // 35.
    const qsizetype count = std::max<qsizetype>(linesFor(width).size(), 1);
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * count));
}

QSize TwoLineLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The whole text on one line plus one point, capped at 312.
    const int width = int(std::ceil(std::min(metrics.horizontalAdvance(m_text) + 1, 312.0)));
    return QSize(width, heightForWidth(width));
}

void TwoLineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    qreal y = 0;
    for (const QString& line : visibleLines()) {
        painter.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
