#pragma once

#include "Models/OnboardingShortcutKey.h"

#include <QString>

// Command-Shift-3 (whole screen) and Command-Shift-4 (selection).
enum class OnboardingShortcutCombo { fullScreen, selection };

struct OnboardingShortcutComboDetails
{
    QString digitCap;
    OnboardingShortcutKey digitKey;
    QString caption;
};

inline OnboardingShortcutComboDetails details(OnboardingShortcutCombo combo)
{
    switch (combo) {
    case OnboardingShortcutCombo::fullScreen:
        return {QStringLiteral("3"), OnboardingShortcutKey::three, QStringLiteral("Capture entire screen")};
    case OnboardingShortcutCombo::selection:
        break;
    }
    return {QStringLiteral("4"), OnboardingShortcutKey::four, QStringLiteral("Capture selection")};
}
