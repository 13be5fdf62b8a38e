#pragma once

#include <QFont>

// The island's text: the system font at a size in points (one point is one logical pixel here,
// as the island's layout lengths are) and a weight.
namespace IslandFont {

QFont system(qreal pointSize, QFont::Weight weight = QFont::Normal);

} // namespace IslandFont
