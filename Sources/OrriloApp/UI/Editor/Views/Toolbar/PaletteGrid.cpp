/*
 * Holds the palette colour names. PaletteGrid::build looks each one up by palette index for the
 * swatch's tooltip and accessible name.
 */
#include "UI/Editor/Views/Toolbar/PaletteGrid.h"

namespace PaletteGrid {

const QStringList& colorNames()
{
    static const QStringList names{QStringLiteral("Red"),     QStringLiteral("Orange"), QStringLiteral("Yellow"),
                                   QStringLiteral("Green"),   QStringLiteral("Blue"),   QStringLiteral("Purple"),
                                   QStringLiteral("Magenta"), QStringLiteral("White"),  QStringLiteral("Black")};
    return names;
}

} // namespace PaletteGrid
