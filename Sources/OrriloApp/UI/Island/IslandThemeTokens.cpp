/*
 * Builds the island's palette from a fixed four-column table per token, and interpolates between
 * two palettes. forAppearance picks a column from the style and the contrast flag. blended sends
 * every field through one of two blend overloads, chosen by the field's type: colours interpolate
 * premultiplied and numbers linearly.
 */
#include "UI/Island/IslandThemeTokens.h"

#include <algorithm>

namespace {

// The palette's colours are only pure white or pure black at some alpha; these helpers build them.
QColor white(double opacity = 1.0)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

QColor black(double opacity = 1.0)
{
    QColor color(Qt::black);
    color.setAlphaF(float(opacity));
    return color;
}

// Alpha interpolates linearly; each channel is interpolated as colour times alpha, then divided
// back by the new alpha. Example: white at 0.2 to black at 0.8 with t = 0.5 gives alpha 0.5 and
// red (0.2 + (0 − 0.2) × 0.5) / 0.5 = 0.2.
QColor blend(const QColor& from, const QColor& to, double t)
{
    // Premultiplied, so a fade between white and black at different opacities stays grey.
    const double fromAlpha = from.alphaF(), toAlpha = to.alphaF();
    const double alpha = fromAlpha + (toAlpha - fromAlpha) * t;
    // An interpolated alpha of 0 would leave nothing to divide by below, so transparent black is
    // returned instead.
    if (alpha <= 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    auto channel = [&](double a, double b) {
        return float((a * fromAlpha + (b * toAlpha - a * fromAlpha) * t) / alpha);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), float(alpha));
}

// The numeric overload for opacities, radii and offsets; it does not clamp t, since blended clamps
// it first.
double blend(double from, double to, double t) { return from + (to - from) * t; }

} // namespace

IslandThemeTokens IslandThemeTokens::blended(const IslandThemeTokens& from, const IslandThemeTokens& to,
                                             double progress)
{
    // Progress outside 0 to 1 is clamped, so an overshooting animation curve holds at an end
    // palette.
    const double t = std::clamp(progress, 0.0, 1.0);
    // At the exact ends the input palette is returned as is, free of float rounding, so it
    // compares equal with operator==.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    IslandThemeTokens tokens;
// Each field goes through the blend overload that matches its type; a field added to the struct
// but not listed here keeps its default in blended palettes.
#define ORRILO_BLEND(field) tokens.field = blend(from.field, to.field, t)
    ORRILO_BLEND(iconPrimary);
    ORRILO_BLEND(iconSecondary);
    ORRILO_BLEND(textPrimary);
    ORRILO_BLEND(textSecondary);
    ORRILO_BLEND(iconIdleOpacityFloor);
    ORRILO_BLEND(filenameOpacity);
    ORRILO_BLEND(timestampOpacity);
    ORRILO_BLEND(toolbarInteractionTint);
    ORRILO_BLEND(surfaceBackground);
    ORRILO_BLEND(innerStrokeColor);
    ORRILO_BLEND(shadowOpacity);
    ORRILO_BLEND(previewMaterialOpacity);
    ORRILO_BLEND(previewWellFill);
    ORRILO_BLEND(previewReadabilityWash);
    ORRILO_BLEND(previewWellStroke);
    ORRILO_BLEND(previewWellHighlightStroke);
    ORRILO_BLEND(edgeStrokeColor);
    ORRILO_BLEND(containerTint);
    ORRILO_BLEND(containerTopHighlight);
    ORRILO_BLEND(containerAmbientShadowOpacity);
    ORRILO_BLEND(containerAmbientShadowRadius);
    ORRILO_BLEND(containerAmbientShadowY);
    ORRILO_BLEND(containerMainShadowOpacity);
    ORRILO_BLEND(containerMainShadowRadius);
    ORRILO_BLEND(containerMainShadowY);
    ORRILO_BLEND(thumbnailDefaultStroke);
    ORRILO_BLEND(thumbnailSelectedStroke);
    ORRILO_BLEND(thumbnailSelectedShadowOpacity);
    ORRILO_BLEND(thumbnailPlateFill);
    ORRILO_BLEND(thumbnailPlateSelectedFill);
    ORRILO_BLEND(unselectedThumbnailOpacity);
#undef ORRILO_BLEND
    return tokens;
}

IslandThemeTokens IslandThemeTokens::forAppearance(IslandAppearanceStyle style, bool increaseContrast)
{
    // Columns: light, light with increased contrast, dark, dark with increased contrast.
    const int column = (style == IslandAppearanceStyle::dark ? 2 : 0) + (increaseContrast ? 1 : 0);
    // The four values are stored as the first argument's type, so each row's type is set by its
    // light value.
    auto pick = [column](auto light, auto lightContrast, auto dark, auto darkContrast) {
        const decltype(light) values[] = {light, lightContrast, dark, darkContrast};
        return values[column];
    };

    IslandThemeTokens tokens;
    // The toolbar's glyphs, thin strokes at 100 %, at 3:1 at least on the light glass.
    tokens.iconPrimary = pick(black(0.78), black(0.86), white(0.92), white(0.97));
    tokens.iconSecondary = pick(black(0.52), black(0.64), white(0.72), white(0.82));
    tokens.textPrimary = pick(black(0.78), black(0.88), white(0.94), white(0.98));
    // The secondary texts (the time, the extension) at 4.5:1 at least on the glass, also where it
    // lets a light desktop through.
    tokens.textSecondary = pick(black(0.74), black(0.82), white(0.80), white(0.88));
    tokens.iconIdleOpacityFloor = pick(0.84, 0.92, 0.86, 0.92);
    tokens.filenameOpacity = pick(0.86, 0.94, 0.90, 0.96);
    tokens.timestampOpacity = pick(0.94, 1.0, 0.78, 0.86);
    // Fully opaque black or white, unlike the other colours, whatever the contrast setting.
    tokens.toolbarInteractionTint = pick(black(), black(), white(), white());
    tokens.surfaceBackground = pick(white(0.07), white(0.12), white(0.10), white(0.16));
    tokens.innerStrokeColor = pick(black(0.12), black(0.18), white(0.14), white(0.21));
    tokens.shadowOpacity = pick(0.20, 0.26, 0.24, 0.29);
    tokens.previewMaterialOpacity = pick(0.64, 0.72, 0.68, 0.74);
    tokens.previewWellFill = pick(black(0.08), black(0.13), white(0.08), white(0.14));
    tokens.previewReadabilityWash = pick(black(0.08), black(0.13), black(0.12), black(0.18));
    tokens.previewWellStroke = pick(black(0.10), black(0.17), white(0.13), white(0.19));
    tokens.previewWellHighlightStroke = pick(white(0.14), white(0.20), white(0.16), white(0.22));
    tokens.edgeStrokeColor = pick(black(0.11), black(0.17), white(0.14), white(0.20));
    tokens.containerTint = pick(white(0.06), white(0.11), white(0.05), white(0.10));
    tokens.containerTopHighlight = pick(white(0.22), white(0.29), white(0.20), white(0.26));
    tokens.containerAmbientShadowOpacity = pick(0.10, 0.15, 0.12, 0.17);
    // Shadow radii and offsets depend only on light or dark; the contrast columns repeat them.
    tokens.containerAmbientShadowRadius = pick(36.0, 36.0, 30.0, 30.0);
    tokens.containerAmbientShadowY = pick(20.0, 20.0, 16.0, 16.0);
    tokens.containerMainShadowOpacity = pick(0.16, 0.22, 0.22, 0.27);
    tokens.containerMainShadowRadius = pick(18.0, 18.0, 20.0, 20.0);
    tokens.containerMainShadowY = pick(10.0, 10.0, 12.0, 12.0);
    tokens.thumbnailDefaultStroke = pick(black(0.12), black(0.19), white(0.17), white(0.23));
    // The selected thumbnail's ring is the keyboard's only mark in the strip: 3:1 at least on the glass.
    tokens.thumbnailSelectedStroke = pick(black(0.60), black(0.70), white(0.58), white(0.68));
    tokens.thumbnailSelectedShadowOpacity = pick(0.12, 0.17, 0.18, 0.23);
    tokens.thumbnailPlateFill = pick(black(0.05), black(0.09), white(0.08), white(0.12));
    tokens.thumbnailPlateSelectedFill = pick(black(0.18), black(0.25), white(0.20), white(0.26));
    tokens.unselectedThumbnailOpacity = pick(0.90, 0.96, 0.94, 0.98);
    return tokens;
}
