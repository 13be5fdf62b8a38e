#pragma once

#include "Editor/Model/EditorTool.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

// The hints that follow the pointer while a placing tool is active: "Add text" for the text tool,
// a badge with the shape for the rectangle and ellipse tools. Both stay inside the canvas and take
// no pointer events.
namespace PlacementHintPainter {

constexpr double badgeSide = 34;

// Where the label's centre goes for the pointer at `q` on a canvas of `size`.
QPointF textHintCentre(const QPointF& q, const QSizeF& size);
// Where the badge's centre goes.
QPointF shapeBadgeCentre(const QPointF& q, const QSizeF& size);

void drawTextHint(QPainter& painter, const QPointF& q, const QSizeF& canvasSize, const QColor& primary);
void drawShapeBadge(QPainter& painter, EditorTool tool, const QPointF& q, const QSizeF& canvasSize,
                    const QColor& accent);

} // namespace PlacementHintPainter
