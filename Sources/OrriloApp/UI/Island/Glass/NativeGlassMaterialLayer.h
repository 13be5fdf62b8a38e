#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// One material layer of the island's glass body. The desktop here offers no blur of what lies
// behind a window, so a layer is a fill in the material's colour for the current appearance, at
// the layer's alpha; where the desktop does not composite windows it is a solid fill.
struct NativeGlassMaterialLayer
{
    enum class Material { hudWindow = 13, underWindowBackground = 21 };
    enum class BlendingMode { behindWindow = 0, withinWindow = 1 };

    qreal cornerRadius = 0;
    Material material = Material::hudWindow;
    BlendingMode blendingMode = BlendingMode::behindWindow;
    qreal alpha = 1;

    bool operator==(const NativeGlassMaterialLayer&) const = default;

    // `darkness` runs from 0 (light appearance) to 1 (dark), in between while the theme changes.
    // A translucent material lets some of the desktop through even at alpha 1.
    QColor fillColor(double darkness, bool translucent) const;
};
