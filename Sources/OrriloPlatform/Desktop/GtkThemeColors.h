#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The window background a GTK theme gives windows, from the theme's own colour definitions: the
// "theme_bg_color" (else "bg_color") that its GTK 3 style sheet defines, following the sheet's
// imports within the theme, else the "bg_color" of its GTK 2 colour scheme. Themes are found as GTK
// finds them, in each folder of `themeFolders` in turn. Files are read only when they are regular
// files of bounded size, and imports only so deep and so many, so no theme can stall a call or
// exhaust memory. Safe on any thread.
namespace GtkThemeColors {

// $XDG_DATA_HOME/themes, ~/.themes, then the themes folder of each of $XDG_DATA_DIRS.
QStringList standardThemeFolders();

// None when the theme is not installed, its name is no plain folder name, or it defines no colour
// that can be evaluated.
std::optional<QColor> windowBackground(const QString& themeName,
                                       const QStringList& themeFolders = standardThemeFolders());

// A GTK colour expression ("#3b3b3e", "rgb(59, 59, 62)", "@bg_color", "shade(@bg_color, 0.9)",
// "mix(@a, #fff, 0.5)", "alpha(@a, 0.5)", "lighter(@a)", "darker(@a)", a colour name) evaluated with
// the given @define-color definitions; none when it cannot be.
std::optional<QColor> evaluate(const QString& expression, const QHash<QString, QString>& definitions);

} // namespace GtkThemeColors
