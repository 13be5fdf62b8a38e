/*
 * Paints a cell's plate as a rounded fill with a border inside its edge, and keeps rasters of
 * those plates per fill, border and width. The cache serves one geometry and scale at a time and
 * empties whenever either changes. It also empties when it reaches capacity, before the next plate
 * is added.
 */
#include "UI/Island/Strip/ThumbnailPlateCache.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"

#include <QPainter>

#include <algorithm>

void ThumbnailPlateCache::paintPlate(QPainter& painter, const QRectF& cellRect, const QColor& fill,
                                     const QColor& border, double borderWidth, const ThumbnailCell::Geometry& geometry)
{
    painter.fillPath(ContinuousRoundedRect::path(cellRect, geometry.plateCornerRadius), fill);
    painter.setPen(QPen(border, borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on a path inset by half its width, so the whole ring stays inside the
    // cell. Width 2 insets by 1 and shrinks corner 9 to 8.
    const double half = borderWidth / 2;
    painter.drawPath(ContinuousRoundedRect::path(cellRect.adjusted(half, half, -half, -half),
                                                 std::max(0.0, geometry.plateCornerRadius - half)));
}

const QImage& ThumbnailPlateCache::plate(const QColor& fill, const QColor& border, double borderWidth,
                                         const ThumbnailCell::Geometry& geometry, qreal scale)
{
    if (geometry != m_geometry || scale != m_scale) {
        m_plates.clear();
        m_geometry = geometry;
        m_scale = scale;
    }
    // Colours compare as 8-bit ARGB, so colours equal at that precision share one plate.
    const Key key{fill.rgba(), border.rgba(), borderWidth};
    if (const auto it = m_plates.constFind(key); it != m_plates.cend())
        return *it;
    // Looks in motion pass through many colours: start over rather than grow.
    if (m_plates.size() >= capacity)
        m_plates.clear();
    // toSize rounds, so 48.3 × 1.5 = 72.45 becomes 72. The extra pixel keeps the plate's right and
    // bottom edges from being cut.
    QImage image((QSizeF(geometry.cellWidth, geometry.cellHeight) * scale).toSize() + QSize(1, 1),
                 QImage::Format_ARGB32_Premultiplied);
    // The ratio lets the plate be painted in points below.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPlate(painter, QRectF(0, 0, geometry.cellWidth, geometry.cellHeight), fill, border, borderWidth, geometry);
    }
    return *m_plates.insert(key, image);
}
