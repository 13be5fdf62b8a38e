#include "ScreenshotThumbnailPreference.h"

namespace ScreenshotThumbnailPreference {

void restoreSystemDefaultIfManaged(std::optional<UserDefaults>, ApplyEnabled) {}

void applyRequestedLaunchState(std::optional<UserDefaults>, ApplyEnabled) {}

} // namespace ScreenshotThumbnailPreference
