/*
 * Builds step text styles; the braced lists fill Style fields in declared order, so titles are
 * headings without spacing or limits, and body text is not.
 */
#include "UI/Onboarding/OnboardingStepStyle.h"

#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingTheme.h"

namespace OnboardingStepStyle {

OnboardingTextBlock::Style title(bool centered)
{
    return {
        OnboardingFont::system(titleSize, QFont::DemiBold), OnboardingTheme::textPrimary(), 0, centered, 0, 0, true};
}

OnboardingTextBlock::Style body(bool centered, int maximumWidth)
{
    return {OnboardingFont::system(bodySize), OnboardingTheme::textBody(), 7, centered, maximumWidth, 0, false};
}

} // namespace OnboardingStepStyle
