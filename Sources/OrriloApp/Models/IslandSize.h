#pragma once

#include "Models/RawValueEnum.h"

enum class IslandSize { extraSmall, small, medium, large, xLarge };

ORRILO_RAW_VALUES(IslandSize, {IslandSize::extraSmall, "extraSmall"}, {IslandSize::small, "small"},
                  {IslandSize::medium, "medium"}, {IslandSize::large, "large"}, {IslandSize::xLarge, "xLarge"});

// Side of the island's square panel, in points; the panel and its content use the same table.
constexpr double panelSide(IslandSize size)
{
    switch (size) {
    case IslandSize::extraSmall:
        return 232;
    case IslandSize::small:
        return 266;
    case IslandSize::medium:
        return 340;
    case IslandSize::large:
        return 420;
    case IslandSize::xLarge:
        return 500;
    }
    return 232;
}
