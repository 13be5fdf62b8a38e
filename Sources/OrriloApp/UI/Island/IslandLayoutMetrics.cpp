/*
 * Looks up every layout length for an island size in a fixed five-column table, one column for
 * each size.
 */
#include "UI/Island/IslandLayoutMetrics.h"

IslandLayoutMetrics IslandLayoutMetrics::forSize(IslandSize size)
{
    // Columns: extraSmall, small, medium, large, xLarge.
    const int column = int(size);
    auto pick = [column](double extraSmall, double small, double medium, double large, double xLarge) {
        const double values[] = {extraSmall, small, medium, large, xLarge};
        return values[column];
    };
    IslandLayoutMetrics metrics;
    metrics.horizontalPadding = pick(10, 12, 12, 12, 12);
    metrics.topPadding = pick(3, 4, 5, 7, 9);
    metrics.bottomPadding = pick(0, 1, 2, 3, 4);
    metrics.toolbarToPreviewSpacing = pick(2, 2, 3, 4, 5);
    metrics.previewToMetaSpacing = pick(4, 4, 5, 5, 6);
    metrics.metaToTraySpacing = pick(2, 2, 3, 4, 4);
    metrics.cornerRadius = pick(22, 24, 24, 24, 24);
    metrics.previewCornerRadius = pick(17, 18, 18, 18, 18);
    metrics.toolbarHeight = pick(30, 34, 34, 34, 34);
    metrics.previewHeight = pick(128, 147, 209, 277, 345);
    // This inset is 0 at every size, so it is set directly rather than through pick.
    metrics.previewHorizontalInset = 0;
    metrics.thumbSize = pick(24, 30, 34, 38, 42);
    metrics.thumbRadius = pick(9, 10, 10, 10, 10);
    metrics.thumbSpacing = pick(8, 10, 12, 12, 12);
    metrics.trayVerticalInset = pick(0, 0, 1, 2, 2);
    metrics.trayHeight = pick(26, 30, 34, 40, 45);
    metrics.metadataHeight = pick(24, 28, 30, 32, 34);
    metrics.toolbarIconSize = pick(16, 18, 18, 18, 18);
    metrics.toolbarControlSize = pick(24, 28, 30, 32, 32);
    metrics.toolbarZoneSpacing = pick(7, 12, 14, 18, 20);
    metrics.toolbarIconSpacing = pick(9, 14, 14, 14, 14);
    metrics.toolbarContentInset = 0;
    metrics.previewContentInset = pick(5, 6, 6, 6, 6);
    return metrics;
}
