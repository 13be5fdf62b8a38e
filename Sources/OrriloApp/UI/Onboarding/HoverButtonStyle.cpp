/*
 * Derives each button colour from the kind alone: primary gets a white title on the primary text
 * colour, which turns black under the pointer; secondary keeps the surface fill when hovered and
 * adds a border outline.
 */
#include "UI/Onboarding/HoverButtonStyle.h"

#include "UI/Onboarding/OnboardingTheme.h"

QColor HoverButtonStyle::titleColor() const
{
    return kind == OrriloOnboardingButtonKind::primary ? QColor(Qt::white) : OnboardingTheme::textPrimary();
}

QColor HoverButtonStyle::hoverFill(bool isHovering) const
{
    if (kind == OrriloOnboardingButtonKind::secondary)
        return OnboardingTheme::surface();
    return isHovering ? QColor(Qt::black) : OnboardingTheme::textPrimary();
}

QColor HoverButtonStyle::labelFill() const
{
    return kind == OrriloOnboardingButtonKind::primary ? OnboardingTheme::textPrimary() : OnboardingTheme::surface();
}

QColor HoverButtonStyle::outline() const
{
    return kind == OrriloOnboardingButtonKind::primary ? QColor(Qt::transparent) : OnboardingTheme::border();
}
