#pragma once

#include <QFont>

// The desktop's interface font at a size in pixels (the onboarding's sizes are screen points) and
// a weight.
namespace OnboardingFont {

QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
// The same at a size scaled by `scale` (a step whose texts must fit draws them smaller), rounded
// to whole pixels.
QFont system(int pixelSize, QFont::Weight weight, qreal scale);

} // namespace OnboardingFont
