#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <Qt>

// The Qt alignment that lays text out as an editor text alignment says.
Qt::Alignment textAlignmentFlags(EditorTextAlignment alignment);
