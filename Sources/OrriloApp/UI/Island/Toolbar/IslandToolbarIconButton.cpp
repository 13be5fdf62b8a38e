/*
 * Turns the row's inputs and the control's own hover and press state into a target look (scale,
 * opacity, glyph colour) and animates towards it through a LookTransition. setInputs stores the
 * inputs, hands the shared part to ToolbarControl, then retargets the look. ToolbarControl calls
 * interactionChanged after every hover or press change, which retargets again. The three static
 * rules take hover and press as arguments, so the constructor can build the resting look before
 * any state exists. paintEvent draws the animated current look, not the target.
 */
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"

#include "UI/Common/AnimationCurve.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/Mix.h"
#include "UI/Common/SymbolImage.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

// Blends each field of the two looks on its own at `progress`, so scale, opacity and colour move
// on the same curve.
IslandToolbarIconButton::Look interpolate(const IslandToolbarIconButton::Look& from,
                                          const IslandToolbarIconButton::Look& to, double progress)
{
    return {mix(from.scale, to.scale, progress), mix(from.opacity, to.opacity, progress),
            mix(from.glyph, to.glyph, progress)};
}

// The transition starts at the resting look (not hovering, not pressed); setInputs then sets up
// the interaction and moves the target only if the inputs call for a different look.
IslandToolbarIconButton::IslandToolbarIconButton(const Inputs& inputs, QWidget* parent)
    : ToolbarControl(inputs.controlID, parent), m_inputs(inputs),
      m_look(this,
             Look{scale(inputs, false, false), buttonOpacity(inputs, false, false), foreground(inputs, false, false)},
             animationMilliseconds, AnimationCurve::easeOut())
{
    setInputs(inputs);
}

void IslandToolbarIconButton::setInputs(const Inputs& inputs)
{
    m_inputs = inputs;
    // m_inputs is assigned first because setInteraction may call interactionChanged (when the
    // control turns disabled), and that reads m_inputs through lookFor.
    setInteraction(inputs, inputs.enabled, inputs.action);
    m_look.moveTo(lookFor());
}

QColor IslandToolbarIconButton::systemRed() { return QColor(255, 59, 48); }

QColor IslandToolbarIconButton::foreground(const Inputs& inputs, bool isHovering, bool isPressed)
{
    const QPalette palette = QApplication::palette();
    // Disabled wins over hover and press: the disabled colour, or the palette's disabled text
    // colour, at 45% opacity.
    if (!inputs.enabled)
        return withOpacity(inputs.disabledColor.value_or(palette.color(QPalette::Disabled, QPalette::WindowText)),
                           0.45);
    // Only a destructive control turns red, and only while hovered or pressed; at rest it uses the
    // idle colour like the others.
    if (inputs.isDestructive && (isHovering || isPressed))
        return withOpacity(systemRed(), 0.94);
    return inputs.idleColor.value_or(palette.color(QPalette::Active, QPalette::WindowText));
}

double IslandToolbarIconButton::buttonOpacity(const Inputs& inputs, bool isHovering, bool isPressed)
{
    if (!inputs.enabled)
        return 0.45;
    if (isHovering || isPressed)
        return 1.0;
    // At rest the floor keeps the control from dimming below the theme's minimum: baseOpacity 0.6
    // with a floor of 0.8 gives 0.8.
    return std::max(inputs.baseOpacity, inputs.idleOpacityFloor);
}

double IslandToolbarIconButton::scale(const Inputs& inputs, bool isHovering, bool isPressed)
{
    // Press wins over hover, so a pressed control is at 0.97 whatever its hoverScale.
    if (isPressed)
        return 0.97;
    if (isHovering)
        return inputs.hoverScale;
    return 1.0;
}

double IslandToolbarIconButton::glyphBox(double iconSize)
{
    // The symbols are drawn in a box with a little air around the glyph.
    return iconSize * 1.22;
}

IslandToolbarIconButton::Look IslandToolbarIconButton::lookFor() const
{
    return {scale(m_inputs, isHovering(), isPressed()), buttonOpacity(m_inputs, isHovering(), isPressed()),
            foreground(m_inputs, isHovering(), isPressed())};
}

// The target scale, not the animated one, goes to the pill, so the pill's own transition heads
// straight to where the control will end up.
double IslandToolbarIconButton::targetScale() const { return scale(m_inputs, isHovering(), isPressed()); }

void IslandToolbarIconButton::interactionChanged() { m_look.moveTo(lookFor()); }

void IslandToolbarIconButton::paintEvent(QPaintEvent*)
{
    const Look look = m_look.current();
    QPainter painter(this);
    beginScaledPaint(painter, look.opacity, look.scale);
    // After beginScaledPaint the origin is the control's centre, so the box is centred on it:
    // iconSize 16 gives a 19.52 box from -9.76 to 9.76.
    const double box = glyphBox(m_inputs.iconSize);
    SymbolImage::paint(painter, m_inputs.symbol, QRectF(-box / 2, -box / 2, box, box), look.glyph);
}
