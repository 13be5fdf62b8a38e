#pragma once

#include "Models/RawValueEnum.h"

enum class IslandSize { extraSmall, small, medium, large, xLarge };

ORRILO_RAW_VALUES(IslandSize, {IslandSize::extraSmall, "extraSmall"}, {IslandSize::small, "small"},
                  {IslandSize::medium, "medium"}, {IslandSize::large, "large"}, {IslandSize::xLarge, "xLarge"});
