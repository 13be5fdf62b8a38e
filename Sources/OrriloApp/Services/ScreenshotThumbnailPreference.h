#pragma once

#include "UserDefaults.h"

#include <functional>
#include <optional>

// Switches the desktop's floating screenshot thumbnail off on the user's behalf and restores it.
namespace ScreenshotThumbnailPreference {

// Switches the system thumbnail on or off; returns whether the change took effect.
using ApplyEnabled = std::function<bool(bool enabled)>;

void restoreSystemDefaultIfManaged(std::optional<UserDefaults> appDefaults = std::nullopt,
                                   ApplyEnabled applyEnabled = {});
void applyRequestedLaunchState(std::optional<UserDefaults> appDefaults = std::nullopt,
                               ApplyEnabled applyEnabled = {});

} // namespace ScreenshotThumbnailPreference
