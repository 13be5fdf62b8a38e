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

    // The plate for `fill` and a `border` of that width (points) at the geometry and pixel scale;
    // made on first use.
    const QImage& plate(const QColor& fill, const QColor& border, double borderWidth,
                        const ThumbnailCell::Geometry& geometry, qreal scale);
    int size() const { return int(m_plates.size()); }

    // The border lies inside the cell's rounded rectangle.
    static void paintPlate(QPainter& painter, const QRectF& cellRect, const QColor& fill, const QColor& border,
                           double borderWidth, const ThumbnailCell::Geometry& geometry);

private:
    struct Key
    {
        QRgb fill;
        QRgb border;
        double borderWidth;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.fill, key.border, key.borderWidth);
    }

    ThumbnailCell::Geometry m_geometry;
    qreal m_scale = 0;
    QHash<Key, QImage> m_plates;
};
