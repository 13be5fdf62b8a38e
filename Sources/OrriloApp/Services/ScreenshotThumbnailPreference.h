#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"

#include <functional>

// Switches the desktop's floating screenshot thumbnail off on the user's behalf and switches it
// back on at quit. The user's wish ("requested") and the application's own change ("active") are
// kept apart (the disableFloatingThumbnail rows of the settings table), so a change left behind by a
// crash is undone at the next start.
namespace ScreenshotThumbnailPreference {

// Shows (true) or hides the system thumbnail; returns whether the change took effect.
using ApplyEnabled = std::function<bool(bool enabled)>;

bool setFloatingThumbnailEnabled(bool enabled);
bool restoreSystemDefaultIfManaged(UserDefaults defaults, ApplyEnabled applyEnabled = {});
bool seedFreshInstallDefaultIfNeeded(UserDefaults defaults, ApplyEnabled applyEnabled = {});
bool setDisableFloatingThumbnailRequested(bool requested, UserDefaults defaults, bool markAsExplicitPreference = false,
                                          ApplyEnabled applyEnabled = {});
bool applyRequestedLaunchState(UserDefaults defaults, ApplyEnabled applyEnabled = {});

} // namespace ScreenshotThumbnailPreference
