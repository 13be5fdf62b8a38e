#pragma once

#include <Qt>

// A key of the capture shortcuts shown on the last onboarding step, by its Qt key code, so that
// any key a desktop binds can be one. The named keys are the modifiers (Command is the Control key
// here, Option Alt, Control the Meta key) and the digits of the original shortcuts.
enum class OnboardingShortcutKey : int {
    command = Qt::Key_Control,
    shift = Qt::Key_Shift,
    option = Qt::Key_Alt,
    control = Qt::Key_Meta,
    three = Qt::Key_3,
    four = Qt::Key_4,
};

inline OnboardingShortcutKey onboardingShortcutKey(Qt::Key key) { return OnboardingShortcutKey(int(key)); }
