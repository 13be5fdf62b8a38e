#pragma once

#include "UI/Onboarding/OnboardingTextBlock.h"

// How the steps set their titles and body texts.
namespace OnboardingStepStyle {

constexpr int titleSize = 26;
constexpr int bodySize = 15;

OnboardingTextBlock::Style title(bool centered);
// Body text with 7 points between lines, at most `maximumWidth` wide (0: the full width).
OnboardingTextBlock::Style body(bool centered, int maximumWidth = 0);

} // namespace OnboardingStepStyle
