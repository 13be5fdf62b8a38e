/*
 * Pure geometry for the island's panel. placementArea picks the usable part of a screen.
 * desiredFrame places the panel in that area, and clampedOrigin keeps a dragged panel inside it.
 * storedPosition turns the final frame into a y-up position measured from the primary screen.
 */
#include "UI/Island/IslandPlacement.h"

#include <algorithm>

namespace IslandPlacement {

QRectF placementArea(const QRectF& workArea, const QRectF& screenFrame, QSizeF frameSize)
{
    // Intersecting first drops any part of the published work area that lies off the screen.
    const QRectF onScreen = workArea.intersected(screenFrame);
    if (onScreen.width() < frameSize.width() || onScreen.height() < frameSize.height())
        return screenFrame;
    return onScreen;
}

QRectF desiredFrame(const QRectF& availableArea, double side, const QMarginsF& frameExtents)
{
    const QSizeF outer = QSizeF(side, side).grownBy(frameExtents);
    double x = availableArea.right() - outer.width() - cornerInset;
    double y = availableArea.bottom() - outer.height() - cornerInset;
    // Max then min, so on an area narrower than the frame the min wins and the right edge holds.
    x = std::max(x, availableArea.left());
    x = std::min(x, availableArea.right() - outer.width());
    y = std::min(y, availableArea.bottom() - outer.height());
    y = std::max(y, availableArea.top());
    return QRectF(x + frameExtents.left(), y + frameExtents.top(), side, side);
}

QPointF clampedOrigin(QPointF origin, QSizeF size, const QRectF& availableArea)
{
    const double x = std::min(std::max(origin.x(), availableArea.left()), availableArea.right() - size.width());
    const double y = std::max(std::min(origin.y(), availableArea.bottom() - size.height()), availableArea.top());
    return QPointF(x, y);
}

DisplayPosition storedPosition(const QRectF& frame, const QRectF& primaryScreenFrame)
{
    return DisplayPosition{frame.left() - primaryScreenFrame.left(), primaryScreenFrame.bottom() - frame.bottom()};
}

} // namespace IslandPlacement
