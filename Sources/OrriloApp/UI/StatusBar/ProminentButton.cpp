/*
 * Paints a QAbstractButton as a tinted rounded plate with a thin dark outline, with a symbol and a
 * label centred together across it. Pressing is left to the base class; while isDown is true the
 * fill is drawn darker.
 */
#include "UI/StatusBar/ProminentButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/FocusRing.h"
#include "UI/Common/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal symbolSize = 12;
constexpr qreal spacing = 8;
constexpr qreal verticalPadding = 7;
constexpr qreal cornerRadius = 7;

} // namespace

ProminentButton::ProminentButton(QString symbol, const QString& text, QColor tint, QColor foreground, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_tint(tint), m_foreground(foreground)
{
    setText(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The focus ring matches the plate's 7-pixel corners.
    FocusRing::attach(this, FocusRing::Shape::roundedRect, cornerRadius);
    setCursor(Qt::PointingHandCursor);
}

QFont ProminentButton::labelFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize ProminentButton::sizeHint() const
{
    // For a label font 15 pixels high, the hint is 286 by ceil(15 + 14 + 6) = 35.
    const QFontMetricsF metrics(labelFont());
    // The bordered button adds its own 3 points above and below the padded label.
    return QSize(286, int(std::ceil(metrics.height() + 2 * verticalPadding + 6)));
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor fill = m_tint;
    // A pressed button is 12 % darker.
    if (isDown())
        fill = fill.darker(112);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousRoundedRect::path(plate, cornerRadius);
    painter.fillPath(shape, fill);
    // A black outline at alpha 26 of 255.
    painter.strokePath(shape, QPen(QColor(0, 0, 0, 26), 1));

    const QFontMetricsF metrics(labelFont());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal contentWidth = symbolSize + spacing + textWidth;
    // Symbol, gap and label are centred as one block. A width of 286 with a 70-pixel label gives
    // 12 + 8 + 70 = 90, starting at x = 98.
    const qreal left = (width() - contentWidth) / 2;
    const qreal centreY = height() / 2.0;
    // The symbol's box is one pixel larger than symbolSize on each side, centred on the same
    // point.
    SymbolImage::paint(painter, m_symbol,
                       QRectF(left - 1, centreY - symbolSize / 2 - 1, symbolSize + 2, symbolSize + 2), m_foreground,
                       SymbolImage::Weight::semibold);
    painter.setFont(labelFont());
    painter.setPen(m_foreground);
    painter.drawText(QRectF(left + symbolSize + spacing, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
