#pragma once

#include "UI/Onboarding/OrriloOnboardingButtonKind.h"

#include <QString>
#include <functional>

// What one onboarding button shows and does.
struct FooterAction
{
    // Shown as it is.
    QString title;
    OrriloOnboardingButtonKind kind = OrriloOnboardingButtonKind::primary;
    bool isEnabled = true;
    // Run once per click.
    std::function<void()> action;
};
