/*
 * Turns the card's pointer state into an Emphasis, each Emphasis into a fixed Card of scale and
 * shadow values, and a fractional level into a blend of two neighbouring Cards. The same file
 * derives the picture's rectangle and the folder-access rectangle from the card rectangle and
 * layout metrics. Every function is a pure function of its arguments.
 */
#include "UI/Island/Preview/MainPreviewLook.h"

#include <algorithm>
#include <cmath>

namespace MainPreviewLook {
namespace {

constexpr double imageScale = 1.18;
constexpr double imageLift = 2;
constexpr double folderAccessInset = 14;

double lerp(double from, double to, double t) { return from + (to - from) * t; }

} // namespace

Emphasis emphasis(bool isHolding, bool isDraggingOut, bool isHovering)
{
    // Holding or dragging out wins over hover.
    if (isHolding || isDraggingOut)
        return Emphasis::raised;
    return isHovering ? Emphasis::hovered : Emphasis::rest;
}

Card card(Emphasis emphasis)
{
    switch (emphasis) {
    case Emphasis::raised:
        // Values follow Card's field order: scale, shadow opacity, radius, y, then the image
        // shadow's opacity, radius, y.
        return {1.025, 0.18, 10, 2, 0.12, 10, 2};
    case Emphasis::hovered:
        return {1.015, 0.14, 8, 2, 0.10, 9, 1};
    case Emphasis::rest:
        break;
    }
    return {1.0, 0.10, 6, 0, 0.08, 8, 1};
}

Card cardAt(double level)
{
    // Level 1.5 blends hovered to raised at t 0.5, giving scale 1.02. Level -0.2 blends rest to
    // hovered at t -0.2, giving scale 0.997 and shadow opacity 0.092. The max calls keep opacities
    // and radii from going negative, while scale and offsets extrapolate freely.
    const bool upper = level > 1;
    const Card from = card(upper ? Emphasis::hovered : Emphasis::rest);
    const Card to = card(upper ? Emphasis::raised : Emphasis::hovered);
    const double t = upper ? level - 1 : level;
    return {lerp(from.scale, to.scale, t),
            std::max(lerp(from.shadowOpacity, to.shadowOpacity, t), 0.0),
            std::max(lerp(from.shadowRadius, to.shadowRadius, t), 0.0),
            lerp(from.shadowY, to.shadowY, t),
            std::max(lerp(from.imageShadowOpacity, to.imageShadowOpacity, t), 0.0),
            std::max(lerp(from.imageShadowRadius, to.imageShadowRadius, t), 0.0),
            lerp(from.imageShadowY, to.imageShadowY, t)};
}

QRectF innerFrame(const QRectF& card, const IslandLayoutMetrics& metrics)
{
    // With inset 12 this gives 10 horizontally and 7 vertically; with inset 4 the floors give 3
    // and 1.
    const double horizontal = std::max(metrics.previewContentInset - 2, 3.0);
    const double vertical = std::max(metrics.previewContentInset - 5, 1.0);
    return card.adjusted(horizontal, vertical, -horizontal, -vertical);
}

QRectF imageRect(const QRectF& card, const QSizeF& imageSize, const IslandLayoutMetrics& metrics)
{
    const QRectF frame = innerFrame(card, metrics);
    if (imageSize.isEmpty() || frame.isEmpty())
        return {};
    // A 200×100 image in a 100×100 frame fits to 100×50, enlarged to 118×59 and centred 2 points
    // above the frame's centre. A fitted size never exceeds the frame, so imageBound bounds every
    // result.
    const QSizeF fitted = imageSize.scaled(frame.size(), Qt::KeepAspectRatio) * imageScale;
    const QPointF centre = frame.center() - QPointF(0, imageLift);
    return QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QSizeF imageBound(const QRectF& card, const IslandLayoutMetrics& metrics)
{
    return innerFrame(card, metrics).size() * imageScale;
}

QRectF folderAccessRect(const QRectF& card)
{
    return card.adjusted(folderAccessInset, folderAccessInset, -folderAccessInset, -folderAccessInset);
}

} // namespace MainPreviewLook
