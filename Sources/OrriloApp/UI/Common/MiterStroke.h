#pragma once

#include <QColor>
#include <QPen>

// The pen the island's hairline outlines are drawn with: flat ends, mitred corners.
inline QPen miterStroke(const QColor& color, qreal width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}
