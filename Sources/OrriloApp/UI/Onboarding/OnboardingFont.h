#pragma once

#include <QFont>

// The desktop's interface font at a size in pixels (the onboarding's sizes are screen points) and
// a weight.
namespace OnboardingFont {

QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace OnboardingFont
