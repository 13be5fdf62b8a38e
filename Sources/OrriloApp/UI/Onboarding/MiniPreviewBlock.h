#pragma once

#include <QPointF>
#include <QSizeF>

class QPainter;

// The small placeholder picture of a screenshot in the onboarding's drawings: a muted rounded
// tile with an outline, 42 by 34.
namespace MiniPreviewBlock {

inline constexpr QSizeF size{42, 34};

void paint(QPainter& painter, QPointF topLeft);

} // namespace MiniPreviewBlock
