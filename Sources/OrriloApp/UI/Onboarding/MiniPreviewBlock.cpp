/*
 * Paints the placeholder tile with its top-left corner at the given point, using the fixed size, a
 * 10-point corner radius, muted fill and theme border.
 */
#include "UI/Onboarding/MiniPreviewBlock.h"

#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QPainter>

namespace MiniPreviewBlock {

void paint(QPainter& painter, QPointF topLeft)
{
    OnboardingPainting::fillAndStroke(painter, QRectF(topLeft, size), 10, OnboardingTheme::surfaceMuted(),
                                      OnboardingTheme::border());
}

} // namespace MiniPreviewBlock
