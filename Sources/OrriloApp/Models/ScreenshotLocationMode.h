#pragma once

#include "Models/RawValueEnum.h"

// Whether the screenshot folder is found automatically or is the folder the user chose.
enum class ScreenshotLocationMode { automatic, manual };

ORRILO_RAW_VALUES(ScreenshotLocationMode, {ScreenshotLocationMode::automatic, "auto"},
                  {ScreenshotLocationMode::manual, "manual"});
