#pragma once

#include "UI/Island/IslandAppearanceStyle.h"

#include <QColor>

// The island's whole palette for one appearance and contrast setting: plain white or black
// colours at an opacity, opacities (0 to 1) and shadow radii and offsets (points). Built in code
// and handed by value to every island view.
struct IslandThemeTokens
{
    QColor iconPrimary;
    QColor iconSecondary;
    QColor textPrimary;
    QColor textSecondary;
    double iconIdleOpacityFloor = 0;
    double filenameOpacity = 0;
    double timestampOpacity = 0;
    QColor toolbarInteractionTint;
    QColor surfaceBackground;
    QColor innerStrokeColor;
    double shadowOpacity = 0;
    double previewMaterialOpacity = 0;
    QColor previewWellFill;
    QColor previewReadabilityWash;
    QColor previewWellStroke;
    QColor previewWellHighlightStroke;
    QColor edgeStrokeColor;
    QColor containerTint;
    QColor containerTopHighlight;
    double containerAmbientShadowOpacity = 0;
    double containerAmbientShadowRadius = 0;
    double containerAmbientShadowY = 0;
    double containerMainShadowOpacity = 0;
    double containerMainShadowRadius = 0;
    double containerMainShadowY = 0;
    QColor thumbnailDefaultStroke;
    QColor thumbnailSelectedStroke;
    double thumbnailSelectedShadowOpacity = 0;
    QColor thumbnailPlateFill;
    QColor thumbnailPlateSelectedFill;
    double unselectedThumbnailOpacity = 0;

    bool operator==(const IslandThemeTokens&) const = default;

    static IslandThemeTokens forAppearance(IslandAppearanceStyle style, bool increaseContrast);
    // The palette on the way from one to another: every colour and number `progress` (0 to 1) of
    // the way.
    static IslandThemeTokens blended(const IslandThemeTokens& from, const IslandThemeTokens& to, double progress);
};
