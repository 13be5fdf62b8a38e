/*
 * The two ways a capture can start, each mapped through ORRILO_RAW_VALUES to the raw string that
 * stands for it.
 */
#pragma once

#include "Models/RawValueEnum.h"

// How the last interactive capture was started.
enum class InteractiveScreenshotTriggerMode { nativeInteractiveCapture, screenshotAppFallback };

ORRILO_RAW_VALUES(InteractiveScreenshotTriggerMode,
                  {InteractiveScreenshotTriggerMode::nativeInteractiveCapture, "native_interactive_capture"},
                  {InteractiveScreenshotTriggerMode::screenshotAppFallback, "screenshot_app_fallback"});
