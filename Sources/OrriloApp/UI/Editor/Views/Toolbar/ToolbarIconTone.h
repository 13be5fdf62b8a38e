#pragma once

// How strongly a toolbar icon button draws its glyph: primary for the tools, secondary (quieter)
// for the actions.
enum class ToolbarIconTone { primary, secondary };
