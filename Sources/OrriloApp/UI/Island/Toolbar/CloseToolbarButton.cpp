/*
 * Paints the toolbar's close control: a cross glyph and, when asked, an arc that grows with the
 * dismiss progress. lookFor computes the target look (scale, opacity, glyph opacity) from the
 * inputs and the hover and press state. m_look eases towards it whenever the inputs or the
 * interaction change, and paintEvent draws the current eased look.
 */
#include "UI/Island/Toolbar/CloseToolbarButton.h"

#include "UI/Common/AnimationCurve.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/Mix.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Mixes each of the three look values by progress, for m_look's easing.
CloseToolbarButton::Look interpolate(const CloseToolbarButton::Look& from, const CloseToolbarButton::Look& to,
                                     double progress)
{
    return {mix(from.scale, to.scale, progress), mix(from.opacity, to.opacity, progress),
            mix(from.glyphOpacity, to.glyphOpacity, progress)};
}

CloseToolbarButton::CloseToolbarButton(const Inputs& inputs, QWidget* parent)
    : ToolbarControl(inputs.controlID, parent), m_inputs(inputs),
      m_look(this, lookFor(inputs, false, false), animationMilliseconds, AnimationCurve::easeOut())
{
    setInputs(inputs);
}

void CloseToolbarButton::setInputs(const Inputs& inputs)
{
    m_inputs = inputs;
    setInteraction(inputs, true, inputs.onClose);
    m_look.moveTo(lookFor(m_inputs, isHovering(), isPressed()));
    update();
}

CloseToolbarButton::Look CloseToolbarButton::lookFor(const Inputs& inputs, bool isHovering, bool isPressed)
{
    // Pressed shrinks to 0.97 whatever the hover; hovered uses the input's hoverScale.
    const double scale = isPressed ? 0.97 : (isHovering ? inputs.hoverScale : 1.0);
    // The control at full strength, hovered or not: the thin cross fainter than that reads under 3:1
    // on the light glass, above all where the glass lets a light desktop through.
    return {scale, 1.0, 1.0};
}

// The glyph is never below 11 points: an icon of 14 gives 10.08, raised to 11, while 20 gives
// 14.4.
double CloseToolbarButton::glyphSize(double iconSize) { return std::max(iconSize * 0.72, 11.0); }

// The ring is inset by 2 on every side of the square.
QRectF CloseToolbarButton::ringRect(double controlSize) { return QRectF(2, 2, controlSize - 4, controlSize - 4); }

double CloseToolbarButton::ringSweepDegrees(double dismissProgress)
{
    // A negative sweep runs clockwise from the 3 o'clock start. Progress 0 still gives -0.36
    // degrees, and 0.5 gives -180.
    return -360.0 * std::max(dismissProgress, 0.001);
}

double CloseToolbarButton::targetScale() const { return lookFor(m_inputs, isHovering(), isPressed()).scale; }

void CloseToolbarButton::interactionChanged() { m_look.moveTo(lookFor(m_inputs, isHovering(), isPressed())); }

void CloseToolbarButton::paintEvent(QPaintEvent*)
{
    const Look look = m_look.current();
    QPainter painter(this);
    const QPointF centre = beginScaledPaint(painter, look.opacity, look.scale);
    painter.translate(-centre);

    if (m_inputs.showDismissProgress) {
        // Drawn from the control's own square, so the ring keeps its place when the size rounds.
        const QRectF ring = ringRect(width());
        QPen pen(withOpacity(m_inputs.glyphColor, 0.48), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.arcMoveTo(ring, 0);
        arc.arcTo(ring, 0, ringSweepDegrees(m_inputs.dismissProgress));
        painter.drawPath(arc);
    }

    // The glyph box is centred on the point beginScaledPaint returned.
    const double box = IslandToolbarIconButton::glyphBox(glyphSize(m_inputs.iconSize));
    SymbolImage::paint(painter, QStringLiteral("xmark"), QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box),
                       withOpacity(m_inputs.glyphColor, look.glyphOpacity));
}
