#pragma once

#include "Models/RawValueEnum.h"

// The fill choices offered for rectangles and ellipses: opaque, see-through (0.22) and none.
enum class ShapeFillPreset { fill, transparent, noFill };

ORRILO_RAW_VALUES(ShapeFillPreset, {ShapeFillPreset::fill, "fill"}, {ShapeFillPreset::transparent, "transparent"},
                  {ShapeFillPreset::noFill, "noFill"});
