#include "UI/Onboarding/OnboardingFont.h"

#include <QApplication>

namespace OnboardingFont {

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace OnboardingFont
