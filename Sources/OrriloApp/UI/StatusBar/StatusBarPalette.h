#pragma once

#include <QColor>
#include <QPalette>

// Colours of the status-bar popovers for the light and the dark appearance. "Primary" is the
// label colour (black or white) that fills and strokes take at a given opacity; with increased
// contrast those fills and strokes and the secondary texts are stronger.
struct StatusBarPalette
{
    bool dark = false;
    bool increaseContrast = false;
    QColor primary;
    QColor secondary;
    QColor accent;
    QColor background;

    static StatusBarPalette forAppearance(bool dark, bool increaseContrast = false);
    QColor primaryAt(qreal opacity) const;
    // A widget palette for standard controls hosted in the popovers.
    QPalette widgetPalette() const;
};
