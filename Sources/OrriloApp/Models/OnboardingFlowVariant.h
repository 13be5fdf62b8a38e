#pragma once

#include "Models/RawValueEnum.h"

// The generation of the onboarding flow.
enum class OnboardingFlowVariant { v3 };

ORRILO_RAW_VALUES(OnboardingFlowVariant, {OnboardingFlowVariant::v3, "v3"});
