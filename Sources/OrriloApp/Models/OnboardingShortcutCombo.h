#pragma once

#include <QString>

// The whole screen and a selection: the two screenshots the last onboarding step asks for.
enum class OnboardingShortcutCombo { fullScreen, selection };

struct OnboardingShortcutComboDetails
{
    QString caption;
};

inline OnboardingShortcutComboDetails details(OnboardingShortcutCombo combo)
{
    switch (combo) {
    case OnboardingShortcutCombo::fullScreen:
        return {QStringLiteral("Capture entire screen")};
    case OnboardingShortcutCombo::selection:
        break;
    }
    return {QStringLiteral("Capture selection")};
}
