#pragma once

// The colour scheme of an onboarding button: filled dark, or outlined light.
enum class OrriloOnboardingButtonKind { primary, secondary };
