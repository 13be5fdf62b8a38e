#include "UI/Editor/Views/EditorViewColors.h"

namespace EditorViewColors {

namespace {

// The secondary label colour is the primary one, fainter.
constexpr double secondaryOpacity = 0.5;

} // namespace

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor primary(const QPalette& palette, double opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor accent(const QPalette& palette, double opacity)
{
    return withOpacity(palette.color(QPalette::Highlight), opacity);
}

QColor windowBackground(const QPalette& palette) { return palette.color(QPalette::Window); }

QColor secondary(const QPalette& palette) { return primary(palette, secondaryOpacity); }

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

} // namespace EditorViewColors
