#pragma once

#include <QPointF>

// Which way the bubble's pointer points: up when the bubble sits below its control, down when it
// sits above.
enum class TooltipPointerDirection { up, down };

// Where a bubble goes: its centre in host coordinates, the pointer's direction and the pointer's
// horizontal offset from the bubble's centre line.
struct TooltipPlacement
{
    QPointF center;
    TooltipPointerDirection pointer = TooltipPointerDirection::down;
    qreal pointerOffsetX = 0;

    bool operator==(const TooltipPlacement&) const = default;
};
