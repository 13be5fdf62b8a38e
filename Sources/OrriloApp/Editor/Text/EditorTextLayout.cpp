#include "Editor/Text/EditorTextLayout.h"

#include "Editor/Text/TextBoxMetrics.h"

#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr int dotsPerMeterAt72Dpi = 2835;

Qt::Alignment horizontalAlignment(EditorTextAlignment alignment)
{
    switch (alignment) {
    case EditorTextAlignment::center:
        return Qt::AlignHCenter;
    case EditorTextAlignment::trailing:
        return Qt::AlignRight;
    case EditorTextAlignment::leading:
        break;
    }
    return Qt::AlignLeft;
}

QString withLineSeparators(QString text)
{
    // QTextLayout breaks lines only at the Unicode line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

const QPaintDevice* EditorTextLayout::referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(dotsPerMeterAt72Dpi);
        image.setDotsPerMeterY(dotsPerMeterAt72Dpi);
        return image;
    }();
    return &device;
}

EditorTextLayout::EditorTextLayout(const QString& text, const QFont& font, EditorTextAlignment alignment, double width,
                                   double scale)
    : m_layout(withLineSeparators(text), font, referenceDevice()), m_width(width), m_scale(scale > 0 ? scale : 1)
{
    QTextOption option(horizontalAlignment(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    double y = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width / m_scale);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
    m_height = std::ceil(y * m_scale);
}

QSizeF EditorTextLayout::boxSize() const { return QSizeF(m_width, std::max(m_height, TextBoxMetrics::minimumHeight)); }

QList<int> EditorTextLayout::lineStarts() const
{
    QList<int> starts;
    for (int line = 0; line < m_layout.lineCount(); ++line)
        starts.append(m_layout.lineAt(line).textStart());
    return starts;
}

void EditorTextLayout::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    painter.translate(topLeft);
    painter.scale(m_scale, m_scale);
    m_layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}
