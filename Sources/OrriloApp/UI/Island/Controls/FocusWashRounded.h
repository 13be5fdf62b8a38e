#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The soft rounded wash behind a small control while it is hovered or pressed: a blurred fill of
// the colour kept inside the rounded shape, with a thin stroke over it.
struct FocusWashRounded
{
    struct Look
    {
        double fillOpacity = 0;
        double blurRadius = 0;
        double strokeOpacity = 0;

        bool operator==(const Look&) const = default;
    };

    static Look look(bool isHovered, bool isPressed);

    // Paints the wash at the given strengths (they animate between the looks).
    static void paint(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, const Look& look);
};
