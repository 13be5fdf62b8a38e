#include "UI/Island/IslandFont.h"

#include <QGuiApplication>

namespace IslandFont {

QFont system(qreal pointSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Qt's points are 1/72 inch on a 96 dpi logical screen; the island's are logical pixels.
    font.setPointSizeF(pointSize * 72.0 / 96.0);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace IslandFont
