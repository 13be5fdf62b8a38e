/*
 * Draws one preset as a fixed-size rounded square button. The constructor names it "preset-<id>"
 * and attaches a focus ring. paintEvent fills the preset's colours as a diagonal gradient, then
 * strokes a frame whose colour and width follow the flag that setSelected keeps.
 */
#include "UI/Editor/Views/Inspector/BackgroundPresetTile.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/State/EditorState.h"
#include "UI/Common/FocusRing.h"

#include <QLinearGradient>
#include <QPainter>

BackgroundPresetTile::BackgroundPresetTile(const EditorBackgroundPreset& preset, QWidget* parent)
    : QAbstractButton(parent), m_preset(preset)
{
    setObjectName(QStringLiteral("preset-%1").arg(preset.id));
    setFixedSize(side, side);
    FocusRing::attach(this, FocusRing::Shape::roundedRect, cornerRadius, FocusRing::Tone::apartFromSelection);
}

void BackgroundPresetTile::setSelected(bool selected)
{
    // An unchanged flag returns early, so no repaint is scheduled.
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

void BackgroundPresetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(rect());
    // From the top-leading to the bottom-trailing corner, stops evenly spaced.
    const QList<QColor> colors = EditorState::resolvedBackgroundColors(m_preset);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    for (qsizetype i = 0; i < colors.size(); ++i)
        fill.setColorAt(colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0, colors[i]);
    painter.fillPath(ContinuousRoundedRect::path(tile, cornerRadius), fill);

    QColor stroke;
    double width = 1;
    if (m_isSelected) {
        stroke = palette().color(QPalette::Highlight);
        width = selectedStrokeWidth;
    } else {
        stroke = palette().color(QPalette::WindowText);
        stroke.setAlphaF(stroke.alphaF() * 0.16f);
    }
    // The frame is drawn inside the tile, so neighbouring tiles never overlap it.
    painter.setPen(QPen(stroke, width));
    painter.setBrush(Qt::NoBrush);
    // A 3-wide selected stroke is centred on a path inset by 1.5, so its outer edge meets the
    // tile's edge; the radius shrinks by the same amount to keep the curve parallel.
    const double inset = width / 2;
    painter.drawPath(ContinuousRoundedRect::path(tile.adjusted(inset, inset, -inset, -inset), cornerRadius - inset));
}
