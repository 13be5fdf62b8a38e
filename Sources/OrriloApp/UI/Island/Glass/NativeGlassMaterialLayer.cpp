/*
 * Works out a material layer's fill colour: a light and a dark grey for each material are blended
 * by darkness, then the layer's alpha is applied.
 */
#include "UI/Island/Glass/NativeGlassMaterialLayer.h"

#include <algorithm>

namespace {

QColor mix(const QColor& light, const QColor& dark, double darkness)
{
    // Darkness outside 0 to 1 is clamped. At 0.5 the HUD red channel lies halfway between 232 and
    // 30, at 131.
    const double t = std::clamp(darkness, 0.0, 1.0);
    return QColor::fromRgbF(float(light.redF() + (dark.redF() - light.redF()) * t),
                            float(light.greenF() + (dark.greenF() - light.greenF()) * t),
                            float(light.blueF() + (dark.blueF() - light.blueF()) * t));
}

// Without a blur behind it, a material must stay mostly opaque for the content to read well.
constexpr double translucentMaterialOpacity = 0.80;

} // namespace

QColor NativeGlassMaterialLayer::fillColor(double darkness, bool translucent) const
{
    QColor color = material == Material::hudWindow ? mix(QColor(232, 232, 236), QColor(30, 30, 33), darkness)
                                                   : mix(QColor(246, 246, 248), QColor(44, 44, 48), darkness);
    // Only the HUD material is weakened when translucent: at alpha 1 its colour gets alpha 0.80.
    // The under-window layer keeps its own alpha, for example 0.56.
    const double opacity = translucent && material == Material::hudWindow ? translucentMaterialOpacity : 1.0;
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0) * opacity));
    return color;
}
