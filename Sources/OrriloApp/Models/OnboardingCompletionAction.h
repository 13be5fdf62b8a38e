#pragma once

#include "Models/RawValueEnum.h"

// The action with which the onboarding ends.
enum class OnboardingCompletionAction { startUsingOrrilo };

ORRILO_RAW_VALUES(OnboardingCompletionAction, {OnboardingCompletionAction::startUsingOrrilo, "startUsingOrrilo"});
