#pragma once

#include "Models/RawValueEnum.h"

// Horizontal alignment of the lines of a text box.
enum class EditorTextAlignment { leading, center, trailing };

ORRILO_RAW_VALUES(EditorTextAlignment, {EditorTextAlignment::leading, "leading"},
                  {EditorTextAlignment::center, "center"}, {EditorTextAlignment::trailing, "trailing"});
