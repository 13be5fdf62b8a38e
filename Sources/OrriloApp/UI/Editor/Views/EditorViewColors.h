#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The desktop's dynamic colours as the editor's views draw with them, read from the palette that
// the appearance (light or dark) sets: the primary label colour, the accent, the window background
// and the secondary label colour, each at the opacity a view asks for.
namespace EditorViewColors {

QColor primary(const QPalette& palette, double opacity = 1.0);
QColor accent(const QPalette& palette, double opacity = 1.0);
QColor windowBackground(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor withOpacity(QColor color, double opacity);
// Whether the palette is a dark appearance's.
bool isDark(const QPalette& palette);
// Keeps the widget's text at `opacity` of its parent's primary colour, also when the look changes.
void tintWithPrimary(QWidget* widget, double opacity);

} // namespace EditorViewColors
