/*
 * The island's side, kept as the raw value "right" or "left".
 */
#pragma once

#include "Models/RawValueEnum.h"

enum class IslandSide { right, left };

ORRILO_RAW_VALUES(IslandSide, {IslandSide::right, "right"}, {IslandSide::left, "left"});
