/*
 * The steps with text raw values, the form in which "onboarding.autoResumeStep" keeps one.
 */
#pragma once

#include "Models/RawValueEnum.h"

// The onboarding's steps in their order.
enum class OrriloOnboardingStep { welcome, permissions, demo, firstScreenshot };

ORRILO_RAW_VALUES(OrriloOnboardingStep, {OrriloOnboardingStep::welcome, "welcome"},
                  {OrriloOnboardingStep::permissions, "permissions"}, {OrriloOnboardingStep::demo, "demo"},
                  {OrriloOnboardingStep::firstScreenshot, "firstScreenshot"});
