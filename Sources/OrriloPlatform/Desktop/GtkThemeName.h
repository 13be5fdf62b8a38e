#pragma once

#include <QString>

// What a GTK theme's name tells of its look, for desktops that name the theme but state no
// light or dark preference of their own (XFCE's settings daemon publishes only the name).
namespace GtkThemeName {

// Dark when a part of the name, split at "-" or "_", is "dark" in any case ("Adwaita-dark",
// "Greybird-dark-accessibility", "Materia-dark-compact"), or for GTK's inverse high-contrast theme.
// "Arc-Darker" is not dark: its windows are light.
bool isDark(const QString& name);
// GTK's high-contrast themes, "HighContrast" and "HighContrastInverse".
bool isHighContrast(const QString& name);

} // namespace GtkThemeName
