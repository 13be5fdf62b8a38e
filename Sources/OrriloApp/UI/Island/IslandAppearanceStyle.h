#pragma once

#include "Models/RawValueEnum.h"

// The island's palette family, following the desktop's light or dark appearance.
enum class IslandAppearanceStyle { light, dark };

ORRILO_RAW_VALUES(IslandAppearanceStyle, {IslandAppearanceStyle::light, "light"},
                  {IslandAppearanceStyle::dark, "dark"});
