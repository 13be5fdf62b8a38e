#pragma once

#include <QColor>
#include <QList>

// The platform colours the editor names: the system colours (light appearance) and the palette.
namespace EditorColors {

QColor systemRed();
QColor systemOrange();
QColor systemYellow();
QColor systemGreen();
QColor systemBlue();
QColor systemPurple();
QColor magenta();

// Red, orange, yellow, green, blue, purple, magenta, white, black.
const QList<QColor>& palette();

} // namespace EditorColors
