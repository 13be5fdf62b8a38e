#pragma once

#include <QSizeF>
#include <optional>

// The values derived from the background settings: the image's shadow on the background and the
// automatic margin, corner radius and shadow strength that follow the image's size.
namespace EditorBackgroundStyle {

struct ContentShadow
{
    double opacity = 0;
    // Blur radius in points.
    double radius = 0;
    // Offset downwards, in points.
    double yOffset = 0;
};

struct AutomaticStyle
{
    double padding = 52;
    double cornerRadius = 20;
    double shadowAmount = 0.24;
};

// No shadow unless the background is on and the amount exceeds 0.001.
ContentShadow contentShadow(bool backgroundEnabled, double shadowAmount);
// The style for an image of that size in points; the defaults when there is no image or a side is
// not positive.
AutomaticStyle automaticStyle(const std::optional<QSizeF>& imageSize);
// The white wash's opacity for a wash amount.
double washOpacity(double implicitBackgroundAmount);

} // namespace EditorBackgroundStyle
