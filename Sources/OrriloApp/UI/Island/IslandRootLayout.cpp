/*
 * Stacks the island's rows from top to bottom at fixed heights taken from the metrics. It also
 * derives the container's opacity and scale from a few state flags.
 */
#include "UI/Island/IslandRootLayout.h"

#include <algorithm>

IslandRootLayout IslandRootLayout::compute(const IslandLayoutMetrics& metrics, qreal side, bool hasSelectedItem)
{
    const qreal left = metrics.horizontalPadding + metrics.previewHorizontalInset;
    // Every row shares one inset on both sides; a side smaller than twice the inset gives width 0
    // rather than a negative width.
    const qreal width = std::max(side - 2 * left, 0.0);
    IslandRootLayout layout;
    qreal y = metrics.topPadding;
    layout.toolbarRow = QRectF(left, y, width, metrics.toolbarHeight);
    y += metrics.toolbarHeight + metrics.toolbarToPreviewSpacing;
    layout.preview = QRectF(left, y, width, metrics.previewHeight);
    y += metrics.previewHeight + metrics.previewToMetaSpacing;
    if (hasSelectedItem) {
        layout.metaRow = QRectF(left, y, width, metrics.metadataHeight);
        y += metrics.metadataHeight + metrics.metaToTraySpacing;
        layout.thumbnailStrip = QRectF(left, y, width, metrics.trayHeight);
    } else {
        // The empty state takes the metadata row, its spacing and the tray together as one block.
        layout.emptyStateDetails =
            QRectF(left, y, width, metrics.trayHeight + metrics.metaToTraySpacing + metrics.metadataHeight);
    }
    return layout;
}

namespace IslandContainerLook {

double opacity(bool selectedItemPinned, bool isExportDragging, bool isPreviewHolding)
{
    const double base = selectedItemPinned ? 0.90 : 0.88;
    if (isExportDragging)
        return std::max(base - 0.05, 0.78);
    if (isPreviewHolding)
        return std::max(base - 0.03, 0.80);
    return base;
}

double scale(bool isExportDragging, bool hasAppeared)
{
    // The two factors multiply: dragging before the first appearance gives 0.985 × 0.985 ≈ 0.970.
    return (isExportDragging ? 0.985 : 1.0) * (hasAppeared ? 1.0 : 0.985);
}

} // namespace IslandContainerLook
