/*
 * Returns the editor's named colours as new QColor values each call, and builds the palette once
 * from those same functions plus Qt's white and black.
 */
#include "Editor/Model/EditorColors.h"

namespace EditorColors {

QColor systemRed() { return QColor(255, 59, 48); }
QColor systemOrange() { return QColor(255, 149, 0); }
QColor systemYellow() { return QColor(255, 204, 0); }
QColor systemGreen() { return QColor(40, 205, 65); }
QColor systemBlue() { return QColor(0, 122, 255); }
QColor systemPurple() { return QColor(175, 82, 222); }
QColor magenta() { return QColor::fromRgbF(1, 0, 1); }

const QList<QColor>& palette()
{
    // A function-local static, built on the first call and kept for the program's life, so every
    // caller gets a reference to the same list.
    static const QList<QColor> colors{systemRed(),    systemOrange(), systemYellow(),    systemGreen(),    systemBlue(),
                                      systemPurple(), magenta(),      QColor(Qt::white), QColor(Qt::black)};
    return colors;
}

} // namespace EditorColors
