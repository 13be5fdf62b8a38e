#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The soft rounded wash behind the island's small glyph buttons while they are hovered or pressed:
// a blurred tint clipped to the button's rounded shape, edged with a thin line. Invisible at rest.
struct FocusWashRounded
{
    double cornerRadius = 0;
    QColor color;
    bool isHovered = false;
    bool isPressed = false;

    struct Look
    {
        double fillOpacity = 0;
        double blurRadius = 0;
        double strokeOpacity = 0;

        bool operator==(const Look&) const = default;
    };

    Look look() const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
