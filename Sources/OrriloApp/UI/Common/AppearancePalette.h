#pragma once

#include <QGuiApplication>
#include <QPalette>

// The widget palette of the desktop's appearance for windows that draw with the system's colours:
// the desktop's own palette when it already has the wanted look, otherwise a standard light or
// dark palette that keeps the desktop's accent. With increased contrast, texts are solid black or
// white and edges are stronger.
namespace AppearancePalette {

QPalette forAppearance(bool dark, bool increaseContrast, const QPalette& desktop = QGuiApplication::palette());
bool isDark(const QPalette& palette);

} // namespace AppearancePalette
