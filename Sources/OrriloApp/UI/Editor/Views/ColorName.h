#pragma once

#include <QColor>
#include <QString>

// A colour in words, for a screen reader where the screen shows only the colour: the palette's own
// name for a palette colour, else its hue with "Light" or "Dark" as its lightness asks ("Dark
// blue"), or a grey's shade ("Light gray").
namespace ColorName {

QString of(const QColor& color);

} // namespace ColorName
