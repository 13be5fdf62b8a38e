#pragma once

#include "UI/Island/Strip/ThumbnailCell.h"

#include <QColor>
#include <QHash>
#include <QImage>

// The drawn plates of the strip's cells (fill and edge), kept per look: a row of thumbnails
// shows only a few looks at rest, so most cells are drawn with one image each instead of
// filling and stroking their rounded shapes anew on every frame.
class ThumbnailPlateCache
{
public:
    static constexpr int capacity = 12;

    // The plate for `fill` and `border` at the geometry and pixel scale; made on first use.
    const QImage& plate(const QColor& fill, const QColor& border, const ThumbnailCell::Geometry& geometry, qreal scale);
    int size() const { return int(m_plates.size()); }

    static void paintPlate(QPainter& painter, const QRectF& cellRect, const QColor& fill, const QColor& border,
                           const ThumbnailCell::Geometry& geometry);

private:
    ThumbnailCell::Geometry m_geometry;
    qreal m_scale = 0;
    QHash<QPair<QRgb, QRgb>, QImage> m_plates;
};
