#include "UI/Island/IslandPlacement.h"

#include <algorithm>

namespace IslandPlacement {

QRectF desiredFrame(const QRectF& availableArea, double side)
{
    double x = availableArea.right() - side - cornerInset;
    double y = availableArea.bottom() - side - cornerInset;
    x = std::max(x, availableArea.left());
    x = std::min(x, availableArea.right() - side);
    y = std::min(y, availableArea.bottom() - side);
    y = std::max(y, availableArea.top());
    return QRectF(x, y, side, side);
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
