#pragma once

#include "Models/IslandSize.h"

// Every length inside the island, in points, for one island size. A fixed table: nothing is
// scaled or computed from the screen.
struct IslandLayoutMetrics
{
    double horizontalPadding = 0;
    double topPadding = 0;
    double bottomPadding = 0;
    double toolbarToPreviewSpacing = 0;
    double previewToMetaSpacing = 0;
    double metaToTraySpacing = 0;
    double cornerRadius = 0;
    double previewCornerRadius = 0;
    double toolbarHeight = 0;
    double previewHeight = 0;
    double previewHorizontalInset = 0;
    double thumbSize = 0;
    double thumbRadius = 0;
    double thumbSpacing = 0;
    double trayVerticalInset = 0;
    double trayHeight = 0;
    double metadataHeight = 0;
    double toolbarIconSize = 0;
    double toolbarControlSize = 0;
    double toolbarZoneSpacing = 0;
    double toolbarIconSpacing = 0;
    double toolbarContentInset = 0;
    double previewContentInset = 0;

    bool operator==(const IslandLayoutMetrics&) const = default;

    static IslandLayoutMetrics forSize(IslandSize size);
};
