#pragma once

#include "UI/Onboarding/OrriloOnboardingButtonKind.h"

#include <QColor>

// The look of an onboarding button in each of its states: hover darkens a filled button, a press
// shrinks any button, and a disabled one fades.
struct HoverButtonStyle
{
    OrriloOnboardingButtonKind kind = OrriloOnboardingButtonKind::primary;

    static constexpr qreal cornerRadius = 8;
    static constexpr qreal height = 40;
    static constexpr qreal horizontalPadding = 20;
    static constexpr qreal pressedScale = 0.98;
    static constexpr int pressAnimationMilliseconds = 120;
    static constexpr qreal disabledOpacity = 0.45;

    QColor titleColor() const;
    // The fill under the label (the style's own, which hover changes).
    QColor hoverFill(bool isHovering) const;
    // The label's own fill and outline, drawn over it.
    QColor labelFill() const;
    // Transparent for a filled button.
    QColor outline() const;
    static qreal scale(bool isPressed) { return isPressed ? pressedScale : 1; }
    static qreal opacity(bool isEnabled) { return isEnabled ? 1 : disabledOpacity; }
};
