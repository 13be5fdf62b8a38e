#pragma once

#include "UI/Island/IslandLayoutMetrics.h"

#include <QRectF>
#include <QSizeF>

// The preview card's derived looks and geometry, as plain functions of the card's state.
namespace MainPreviewLook {

// The card is raised while pressed or during a drag-out, else hovered while the pointer is on it.
enum class Emphasis { rest = 0, hovered = 1, raised = 2 };

Emphasis emphasis(bool isHolding, bool isDraggingOut, bool isHovering);

struct Card
{
    double scale = 1;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowY = 0;
    double imageShadowOpacity = 0;
    double imageShadowRadius = 0;
    double imageShadowY = 0;

    bool operator==(const Card&) const = default;
};

Card card(Emphasis emphasis);
// The look on the way between emphases: `level` 0 is rest, 1 hovered, 2 raised; values beyond
// (a spring's overshoot) continue the nearest step.
Card cardAt(double level);

// Where the picture goes on the card: fitted into the card's inner frame, enlarged by 1.18 about
// its centre and moved 2 points up, so it fills the card edge to edge (the card clips it).
QRectF innerFrame(const QRectF& card, const IslandLayoutMetrics& metrics);
QRectF imageRect(const QRectF& card, const QSizeF& imageSize, const IslandLayoutMetrics& metrics);
// The most pixels the picture can take on the card: the inner frame enlarged by 1.18.
QSizeF imageBound(const QRectF& card, const IslandLayoutMetrics& metrics);

// Where the folder-access card goes inside the preview card.
QRectF folderAccessRect(const QRectF& card);

// The new picture's entrance: it starts transparent and this many points low.
constexpr double revealStartOffset = 8;
// A press turns into a drag-out once the pointer has moved further than this, in points.
constexpr double dragThreshold = 3;

} // namespace MainPreviewLook
