/*
 * Wraps WrappedTextLines with a scale: lines break at width divided by scale on a 72-dpi reference
 * image, and heights and drawing are multiplied by it. setText and continueLayout both re-measure,
 * so height() stays current after each budgeted step.
 */
#include "Editor/Text/EditorTextLayout.h"

#include "Editor/Text/TextBoxMetrics.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 72 dots per inch over 0.0254 metres per inch is about 2834.6, rounded to 2835.
constexpr int dotsPerMeterAt72Dpi = 2835;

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
    : m_width(width), m_scale(scale > 0 ? scale : 1), m_lines(font, alignment, width / m_scale, referenceDevice())
{
    setText(text);
}

void EditorTextLayout::setText(const QString& text, qsizetype budget)
{
    m_lines.setText(text, budget);
    measure();
}

void EditorTextLayout::continueLayout(qsizetype budget)
{
    m_lines.continueBreaking(budget);
    measure();
}

void EditorTextLayout::measure()
{
    double height = m_lines.height();
    const qsizetype broken = m_lines.brokenLength();
    // With 200 of 1000 characters broken at height 60, 60 / 200 × 800 = 240 is added, giving 300
    // before scaling and rounding up.
    if (!m_lines.isComplete() && broken > 0)
        height += height / double(broken) * double(m_lines.text().size() - broken);
    m_height = std::ceil(height * m_scale);
}

QSizeF EditorTextLayout::boxSize() const { return QSizeF(m_width, std::max(m_height, TextBoxMetrics::minimumHeight)); }

void EditorTextLayout::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    painter.translate(topLeft);
    // The painter is scaled so that lines broken at width / scale fill the full width.
    painter.scale(m_scale, m_scale);
    m_lines.draw(painter, QPointF(0, 0));
    painter.restore();
}
