#pragma once

#include <QString>

struct EditorBackgroundPreset;

// A background preset in words, for a screen reader where the tile shows only colours: a solid by
// its colour ("Off-white"), a gradient by its two ends ("Peach to rose").
namespace BackgroundPresetName {

QString of(const EditorBackgroundPreset& preset);

} // namespace BackgroundPresetName
