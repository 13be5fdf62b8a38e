#pragma once

// Keys of the capture shortcuts shown on the last onboarding step.
enum class OnboardingShortcutKey { command, shift, three, four };
