/*
 * Names a background preset for a screen reader: a fixed name from the table when the preset's id
 * is listed there, otherwise a name built from its resolved colours through ColorName.
 */
#include "UI/Editor/Views/Inspector/BackgroundPresetName.h"

#include "Editor/Model/EditorBackgroundPreset.h"
#include "UI/Editor/Views/ColorName.h"

namespace {

// The presets' colours named as a person would name them, by preset id.
const struct
{
    int id;
    const char* name;
} namedPresets[] = {
    {0, "Periwinkle to purple"},
    {1, "Lavender to rose"},
    {2, "Violet to sky blue"},
    {3, "Ocean blue to aqua"},
    {4, "Lilac to orchid"},
    {5, "Pink to cream"},
    {6, "Turquoise to light blue"},
    {7, "Coral to raspberry"},
    {8, "Peach to rose"},
    {9, "Slate to steel blue"},
    {100, "White"},
    {101, "Off-white"},
    {102, "Light gray"},
    {103, "Pale blue"},
    {104, "Cream"},
    {105, "Black"},
};

} // namespace

namespace BackgroundPresetName {

QString of(const EditorBackgroundPreset& preset)
{
    // A linear search over the table; if an id were listed twice, its first entry would win.
    for (const auto& named : namedPresets)
        if (named.id == preset.id)
            return QString::fromLatin1(named.name);
    const QList<QColor> colors = preset.resolvedColors();
    // A solid, or a gradient whose two ends match, gets one colour name; any other gets "first to
    // last" with the last name lowercased, as in "Peach to rose".
    if (preset.isSolid() || colors.first() == colors.last())
        return ColorName::of(colors.first());
    return ColorName::of(colors.first()) + QStringLiteral(" to ") + ColorName::of(colors.last()).toLower();
}

} // namespace BackgroundPresetName
