#pragma once

#include "UI/Island/Glass/NativeGlassMaterialLayer.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>
#include <array>

class QPainter;

// The island's glass body, behind all of its content: two material layers, the theme's tint and
// a soft top highlight, cut to a rounded square; over the content a thin edge that fades from the
// highlight at the top to the edge colour at the bottom. Where the desktop composites windows the
// body is translucent with smooth corners; elsewhere it is opaque and follows the window's mask.
class GlassSurfaceModifier
{
public:
    GlassSurfaceModifier(qreal cornerRadius, const IslandThemeTokens& tokens);

    qreal cornerRadius() const { return m_cornerRadius; }
    std::array<NativeGlassMaterialLayer, 2> materialLayers() const;
    QPainterPath shape(const QRectF& bounds, bool translucent) const;
    QLinearGradient highlightGradient(const QRectF& bounds) const;
    QLinearGradient edgeGradient(const QRectF& bounds) const;

    void paintBackground(QPainter& painter, const QRectF& bounds, double darkness, bool translucent) const;
    void paintEdge(QPainter& painter, const QRectF& bounds, bool translucent) const;

private:
    qreal m_cornerRadius;
    IslandThemeTokens m_tokens;
};
