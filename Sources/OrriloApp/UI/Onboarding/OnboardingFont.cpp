/*
 * Copies the application's font and replaces only its pixel size and weight; the scaled variant
 * rounds to whole pixels and never goes below 1, so 13 at 0.5 gives 7.
 */
#include "UI/Onboarding/OnboardingFont.h"

#include <QApplication>

#include <algorithm>

namespace OnboardingFont {

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont system(int pixelSize, QFont::Weight weight, qreal scale)
{
    return system(std::max(1, qRound(pixelSize * scale)), weight);
}

} // namespace OnboardingFont
