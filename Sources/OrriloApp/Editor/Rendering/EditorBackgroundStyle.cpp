/*
 * Computes background values as pure functions of the settings and the image size.
 */
#include "Editor/Rendering/EditorBackgroundStyle.h"

#include <algorithm>
#include <cmath>

namespace EditorBackgroundStyle {

ContentShadow contentShadow(bool backgroundEnabled, double shadowAmount)
{
    // The negated comparison also turns a NaN amount into no shadow. An amount of 1 gives opacity
    // 0.25, blur 20 and offset 8.
    if (!backgroundEnabled || !(shadowAmount > 0.001))
        return {};
    return {0.05 + 0.2 * shadowAmount, 4 + 16 * shadowAmount, 2 + 6 * shadowAmount};
}

AutomaticStyle automaticStyle(const std::optional<QSizeF>& imageSize)
{
    if (!imageSize || !(imageSize->width() > 0) || !(imageSize->height() > 0))
        return {};
    const double shorterSide = std::min(imageSize->width(), imageSize->height());
    // std::round rounds halves away from zero; the clamps follow the rounding, lower bound first.
    const double padding = std::min(std::max(std::round(0.065 * shorterSide), 28.0), 76.0);
    const double radius = std::min(std::max(std::round(0.024 * shorterSide), 16.0), 28.0);
    const double shadow = std::min(std::max((padding - 28) / 48 * 0.12 + 0.18, 0.18), 0.3);
    return {padding, radius, shadow};
}

// The default amount of 0.36 gives 0.04 + 0.0792 = 0.1192.
double washOpacity(double implicitBackgroundAmount) { return 0.04 + 0.22 * implicitBackgroundAmount; }

} // namespace EditorBackgroundStyle
