#pragma once

#include <QStringList>

class QWidget;

// The visible widgets under `window` that are cut off, each named with its geometry: reaching
// beyond its parent (so beyond the window), or smaller than its own text or content needs. A
// scroll area's page is checked for its width only: it scrolls vertically.
QStringList clippedWidgets(const QWidget* window);
