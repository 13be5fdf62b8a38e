#pragma once

#include "Models/RawValueEnum.h"

// Whether the first-run onboarding is still due; stored under "onboarding.progressState".
enum class OnboardingProgressState { pending, completed };

ORRILO_RAW_VALUES(OnboardingProgressState, {OnboardingProgressState::pending, "pending"},
                  {OnboardingProgressState::completed, "completed"});
