#pragma once

#include "Models/RawValueEnum.h"

// How long the island stays after it appeared.
enum class IslandDurationMode { timed, neverHide, hideWhenInactive };

ORRILO_RAW_VALUES(IslandDurationMode, {IslandDurationMode::timed, "timed"},
                  {IslandDurationMode::neverHide, "neverHide"},
                  {IslandDurationMode::hideWhenInactive, "hideWhenInactive"});
