#pragma once

#include "UI/Island/IslandLayoutMetrics.h"

#include <QRectF>

// Where the island's rows go inside its square, from the top: the toolbar row, the preview, and
// either the file-name row and the thumbnail strip or, while the library is empty, the empty-state
// details. Any height to spare stays below the last row.
struct IslandRootLayout
{
    QRectF toolbarRow;
    QRectF preview;
    // Empty rectangles for the rows that are not shown.
    QRectF metaRow;
    QRectF thumbnailStrip;
    QRectF emptyStateDetails;

    bool operator==(const IslandRootLayout&) const = default;

    static IslandRootLayout compute(const IslandLayoutMetrics& metrics, qreal side, bool hasSelectedItem);
};

// The island container's own opacity and scale, before the entrance.
namespace IslandContainerLook {

// Slightly more opaque with a pinned screenshot; dimmer during a drag-out and while the preview
// is pressed.
double opacity(bool selectedItemPinned, bool isExportDragging, bool isPreviewHolding);
// Slightly smaller during a drag-out and before the first appearance.
double scale(bool isExportDragging, bool hasAppeared);

} // namespace IslandContainerLook
