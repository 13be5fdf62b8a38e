#pragma once

#include "Editor/Model/EditorTextStyle.h"

#include <QFont>

// Turns a text style into a font. Sizes are points meant for a 72-dpi device, where one point is
// one logical pixel (see EditorTextLayout).
namespace EditorFontResolver {

// The named font's family in the style's weight (bold or regular) and slant when the font is
// installed; else the system font with the same weight and slant. Hinting is off, so a text box
// measures the same at every scale.
QFont font(const EditorTextStyle& style);
bool isInstalled(const QString& fontName);

} // namespace EditorFontResolver
