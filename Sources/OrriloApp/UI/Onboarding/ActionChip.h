#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// A labelled pill standing for one of the island's actions in the demo: the label on a muted
// capsule with an outline, drawn at an opacity.
namespace ActionChip {

QSizeF size(const QString& label);
void paint(QPainter& painter, QPointF topLeft, const QString& label, double opacity);

} // namespace ActionChip
