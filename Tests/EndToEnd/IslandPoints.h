#pragma once

#include "Models/SettingsTable.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/Strip/ThumbnailStrip.h"

#include <QList>
#include <QPoint>
#include <QRect>

// The centre of the island's preview and of its strip's cells, for the island at `frame` at its
// default size, the strip scrolled to its start.
struct IslandPoints
{
    QPoint preview;
    QList<QPoint> cells;

    static IslandPoints at(const QRect& frame)
    {
        const IslandSize size = SettingsTable::islandSize.defaultValue();
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        const IslandRootLayout layout = IslandRootLayout::compute(metrics, panelSide(size), true);
        const ThumbnailCell::Geometry cell = ThumbnailCell::Geometry::forMetrics(metrics);
        IslandPoints points;
        points.preview = (frame.topLeft() + layout.preview.center()).toPoint();
        const QRectF strip = layout.thumbnailStrip;
        for (int index = 0;; ++index) {
            const double left = ThumbnailStrip::contentInset + index * (cell.cellWidth + metrics.thumbSpacing);
            if (left + cell.cellWidth > strip.width())
                break;
            points.cells.append(
                (frame.topLeft() + strip.topLeft() + QPointF(left + cell.cellWidth / 2, strip.height() / 2)).toPoint());
        }
        return points;
    }
};
