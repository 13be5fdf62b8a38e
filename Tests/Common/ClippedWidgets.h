#pragma once

#include <QStringList>

class QWidget;

// The visible widgets under `window` that are cut off, each named with its geometry: reaching
// beyond its parent (so beyond the window), or smaller than its own text or content needs (for
// wrapping text, at the width it has). A scroll area's page scrolls vertically: it must fit its
// area's width, and be as tall as its content.
QStringList clippedWidgets(const QWidget* window);
