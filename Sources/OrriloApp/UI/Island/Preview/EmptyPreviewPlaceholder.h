#pragma once

#include "UI/Island/IslandThemeTokens.h"

#include <QPointF>

class QPainter;

// The preview card's empty state: a photo glyph on a small rounded well.
struct EmptyPreviewPlaceholder
{
    static constexpr qreal wellSide = 72;
    static constexpr qreal wellCornerRadius = 18;
    static constexpr qreal glyphSize = 26;
    static constexpr double opacity = 0.92;

    IslandThemeTokens tokens;

    void paint(QPainter& painter, const QPointF& centre) const;
};
