#pragma once

#include <QColor>
#include <QPalette>

// Colours of the status-bar popovers for the light and the dark appearance. "Primary" is the
// label colour (black or white) that fills and strokes take at a given opacity.
struct StatusBarPalette
{
    bool dark = false;
    QColor primary;
    QColor secondary;
    QColor accent;
    QColor background;

    static StatusBarPalette forAppearance(bool dark);
    QColor primaryAt(qreal opacity) const;
    // A widget palette for standard controls hosted in the popovers.
    QPalette widgetPalette() const;
};
