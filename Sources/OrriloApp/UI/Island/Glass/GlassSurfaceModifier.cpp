/*
 * Builds the island body's shape and gradients from one corner radius and the theme tokens, then
 * paints them in two passes. paintBackground fills the body with both material layers, then the
 * tint, then the highlight. paintEdge strokes the outline with the edge gradient. Both passes take
 * the same translucent flag, which picks smooth continuous corners or circular corners that match
 * the window mask.
 */
#include "UI/Island/Glass/GlassSurfaceModifier.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/ColorOpacity.h"

#include <QPainter>

GlassSurfaceModifier::GlassSurfaceModifier(qreal cornerRadius, const IslandThemeTokens& tokens)
    : m_cornerRadius(std::max(cornerRadius, 0.0)), m_tokens(tokens)
{
}

std::array<NativeGlassMaterialLayer, 2> GlassSurfaceModifier::materialLayers() const
{
    using Layer = NativeGlassMaterialLayer;
    // The opaque HUD layer comes first and the under-window layer second, at alpha 0.56;
    // paintBackground fills them in this order, so the second lies over the first.
    return {Layer{m_cornerRadius, Layer::Material::hudWindow, Layer::BlendingMode::behindWindow, 1.0},
            Layer{m_cornerRadius, Layer::Material::underWindowBackground, Layer::BlendingMode::behindWindow, 0.56}};
}

QPainterPath GlassSurfaceModifier::shape(const QRectF& bounds, bool translucent) const
{
    if (translucent)
        return ContinuousRoundedRect::path(bounds, m_cornerRadius);
    // The window's mask is cut with circular corners; an opaque body fills exactly that shape.
    QPainterPath path;
    path.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    return path;
}

QLinearGradient GlassSurfaceModifier::highlightGradient(const QRectF& bounds) const
{
    // The vertical gradient runs from the theme's top highlight, through a faint white at
    // mid-height, to a faint dark shade at the bottom.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, m_tokens.containerTopHighlight);
    gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.03f));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.02f));
    return gradient;
}

QLinearGradient GlassSurfaceModifier::edgeGradient(const QRectF& bounds) const
{
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, withOpacity(m_tokens.containerTopHighlight, 0.78));
    gradient.setColorAt(1, withOpacity(m_tokens.edgeStrokeColor, 0.75));
    return gradient;
}

void GlassSurfaceModifier::paintBackground(QPainter& painter, const QRectF& bounds, double darkness,
                                           bool translucent) const
{
    const QPainterPath body = shape(bounds, translucent);
    painter.save();
    // An opaque body covers every pixel the window's mask keeps, and no other.
    painter.setRenderHint(QPainter::Antialiasing, translucent);
    // Every fill covers the whole body, so each later fill composites over the earlier ones: the
    // materials, then the tint, then the highlight.
    for (const NativeGlassMaterialLayer& layer : materialLayers())
        painter.fillPath(body, layer.fillColor(darkness, translucent));
    painter.fillPath(body, m_tokens.containerTint);
    painter.fillPath(body, highlightGradient(bounds));
    painter.restore();
}

void GlassSurfaceModifier::paintEdge(QPainter& painter, const QRectF& bounds, bool translucent) const
{
    // The whole 1-point line inside the body.
    const QRectF line = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // When translucent, the radius shrinks by half a point with the inset but never drops below 0,
    // so a 0.3 radius becomes 0. When opaque, the inset line takes the circular-corner shape at
    // the full radius.
    const QPainterPath edge =
        translucent ? ContinuousRoundedRect::path(line, std::max(m_cornerRadius - 0.5, 0.0)) : shape(line, false);
    // The gradient spans the full bounds rather than the inset line. Flat caps and miter joins at
    // limit 10 keep a zero-radius outline's corners sharp.
    QPen pen(QBrush(edgeGradient(bounds)), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPath(edge);
    painter.restore();
}
