#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QString>

// The style of a text annotation, and of the text about to be typed. Sizes are in image points.
struct EditorTextStyle
{
    QString fontName = QStringLiteral("SF Pro Text");
    double fontSize = 28;
    bool isBold = false;
    bool isItalic = false;
    bool isStrikethrough = false;
    bool usesBullets = false;
    EditorTextAlignment alignment = EditorTextAlignment::leading;

    // All seven fields, sizes compared exactly.
    bool operator==(const EditorTextStyle&) const = default;

    // The text as drawn: with bullets, every non-empty line gets "• " in front and every empty line
    // becomes "•"; a blank text, or any text without bullets, is returned unchanged.
    QString preparedText(const QString& text) const;
};
