#pragma once

#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"

#include <QRectF>
#include <QSizeF>

// What a layer drawn once for the canvas depends on besides what it shows: where the image lies
// (the zoom and the pan), the canvas's size, the device's pixels per point and the paint context.
// A layer drawn in one setting is drawn again in another.
struct CanvasLayerSetting
{
    QRectF imageRect;
    QSizeF canvasSize;
    double pixelRatio = 1;
    CanvasPaintContext context;

    bool operator==(const CanvasLayerSetting& other) const
    {
        return imageRect == other.imageRect && canvasSize == other.canvasSize && pixelRatio == other.pixelRatio
               && context.imageSize == other.context.imageSize && context.draftTextStyle == other.context.draftTextStyle
               && context.accent == other.context.accent;
    }
};
