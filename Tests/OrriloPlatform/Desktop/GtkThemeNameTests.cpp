/*
 * Checks by a table that a GTK theme name is taken as dark or as high contrast only where a whole
 * part of the name matches, in any letter case and with surrounding spaces ignored.
 */
#include "OrriloPlatform/Desktop/GtkThemeName.h"

#include <gtest/gtest.h>

TEST(GtkThemeName, TellsDarkAndHighContrastThemesByTheirNames)
{
    const struct
    {
        const char* name;
        bool dark;
        bool highContrast;
    } cases[] = {
        {"Adwaita", false, false},
        {"Adwaita-dark", true, false},
        {"Greybird-dark-accessibility", true, false},
        {"Materia-dark-compact", true, false},
        {"Mint-Y-Dark-Aqua", true, false},
        {"Yaru_DARK", true, false},
        {"dark", true, false},
        {" Breeze-Dark ", true, false},
        {"HighContrastInverse", true, true},
        {"highcontrastinverse", true, true},
        {"HighContrast", false, true},
        // Only whole parts count: these have light windows or are not GTK's high-contrast themes.
        {"Arc-Darker", false, false},
        {"Darkroom", false, false},
        {"Adwaita-darkish", false, false},
        {"HighContrast-Large", false, false},
        {"", false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // HighContrastInverse is expected to be both dark and high contrast. HighContrast-Large is
        // expected to be neither, so for high contrast the whole name must match, not just one
        // part.
        EXPECT_EQ(GtkThemeName::isDark(QString::fromUtf8(row.name)), row.dark);
        EXPECT_EQ(GtkThemeName::isHighContrast(QString::fromUtf8(row.name)), row.highContrast);
    }
}
