#pragma once

#include "Models/OnboardingShortcutCombo.h"

#include <QKeyCombination>

// The keys that take each of the two screenshots on this desktop; without word from the desktop,
// Print and Shift+Print.
struct OnboardingCaptureShortcuts
{
    QKeyCombination fullScreen{Qt::Key_Print};
    QKeyCombination selection{Qt::ShiftModifier, Qt::Key_Print};

    QKeyCombination keys(OnboardingShortcutCombo combo) const
    {
        return combo == OnboardingShortcutCombo::fullScreen ? fullScreen : selection;
    }
    bool operator==(const OnboardingCaptureShortcuts&) const = default;
};
