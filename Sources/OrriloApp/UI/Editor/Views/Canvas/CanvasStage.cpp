/*
 * Compares two stages field by field, the shadow by its three values and the screenshot by its
 * cache key, so a renderer redraws only when something drawn differs.
 */
#include "UI/Editor/Views/Canvas/CanvasStage.h"

bool CanvasStage::operator==(const CanvasStage& other) const
{
    // The cache key stands in for the screenshot's pixels, so no pixel is read when comparing.
    return canvasSize == other.canvasSize && devicePixelRatio == other.devicePixelRatio && stageRect == other.stageRect
           && imageRect == other.imageRect && backgroundEnabled == other.backgroundEnabled
           && backgroundPresetID == other.backgroundPresetID && washEnabled == other.washEnabled
           && washAmount == other.washAmount && cornerRadius == other.cornerRadius
           && shadow.opacity == other.shadow.opacity && shadow.radius == other.shadow.radius
           && shadow.yOffset == other.shadow.yOffset && image.cacheKey() == other.image.cacheKey();
}
