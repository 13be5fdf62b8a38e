/*
 * Draws one fill preset as a chip sized to fit its symbol and title. sizeHint measures the title
 * in a 12-pixel demibold version of the widget font, and the constructor fixes the widget to that
 * size. paintEvent fills the rounded frame with the accent colour while the chip is highlighted
 * and a faint white otherwise. It then draws the symbol and the title in white on top, fully
 * opaque when highlighted and slightly translucent otherwise.
 */
#include "UI/Editor/Views/Toolbar/FillPresetButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/FocusRing.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double cornerRadius = 8;

} // namespace

FillPresetButton::FillPresetButton(ShapeFillPreset preset, QWidget* parent) : QAbstractButton(parent), m_preset(preset)
{
    FocusRing::attach(this, FocusRing::Shape::roundedRect, cornerRadius, FocusRing::Tone::apartFromSelection);
    // The width is measured once, here, from this preset's title.
    setFixedSize(sizeHint());
}

QString FillPresetButton::title(ShapeFillPreset preset)
{
    switch (preset) {
    case ShapeFillPreset::fill:
        return QStringLiteral("Fill");
    case ShapeFillPreset::transparent:
        return QStringLiteral("Transparent");
    case ShapeFillPreset::noFill:
        return QStringLiteral("No Fill");
    }
    return QString();
}

QString FillPresetButton::symbolName(ShapeFillPreset preset)
{
    switch (preset) {
    case ShapeFillPreset::fill:
        return QStringLiteral("square.fill");
    case ShapeFillPreset::transparent:
        return QStringLiteral("circle.grid.cross");
    case ShapeFillPreset::noFill:
        return QStringLiteral("square");
    }
    return QString();
}

QFont FillPresetButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize FillPresetButton::sizeHint() const
{
    const double textWidth = QFontMetricsF(titleFont()).horizontalAdvance(title(m_preset));
    // The hint counts padding on both sides, the symbol, the gap and the text. For example, a
    // title 30 pixels wide gives ceil(20 + 12 + 5 + 30) = 67 wide by 28 high.
    return QSize(int(std::ceil(2 * horizontalPadding + symbolSide + spacing + textWidth)), height);
}

void FillPresetButton::setHighlighted(bool highlighted)
{
    // An unchanged value returns early, so there is no needless repaint.
    if (m_isHighlighted == highlighted)
        return;
    m_isHighlighted = highlighted;
    update();
}

void FillPresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    painter.fillPath(ContinuousRoundedRect::path(frame, cornerRadius),
                     m_isHighlighted ? EditorViewColors::accent(palette(), 0.95) : QColor(255, 255, 255, 20));
    const QColor foreground = m_isHighlighted ? QColor(Qt::white) : QColor(255, 255, 255, 224);
    // The symbol is centred vertically: (28 − 12) / 2 puts its top 8 pixels down.
    const QRectF symbol(horizontalPadding, (height - symbolSide) / 2.0, symbolSide, symbolSide);
    SymbolImage::paint(painter, symbolName(m_preset), symbol, foreground, SymbolImage::Weight::semibold);
    painter.setFont(titleFont());
    painter.setPen(foreground);
    // The text box starts just after the symbol and gap and spans the full height, and
    // AlignVCenter centres the line in it.
    painter.drawText(QRectF(symbol.right() + spacing, 0, frame.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                     title(m_preset));
}
