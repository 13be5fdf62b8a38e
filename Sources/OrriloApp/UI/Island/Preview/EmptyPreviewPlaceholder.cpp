/*
 * Paints the empty preview centred on a point. It draws a shadowed continuous rounded square, then
 * a one-pixel edge and a thinner inner highlight, then the photo symbol. Every colour is dimmed by
 * the struct's opacity.
 */
#include "UI/Island/Preview/EmptyPreviewPlaceholder.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/DropShadow.h"
#include "UI/Common/MiterStroke.h"
#include "UI/Common/SymbolImage.h"

#include <QPainter>

void EmptyPreviewPlaceholder::paint(QPainter& painter, const QPointF& centre) const
{
    // The well is a wellSide square around the centre: centre (100, 100) gives the rect (64, 64,
    // 72, 72).
    const QRectF well(centre - QPointF(wellSide / 2, wellSide / 2), QSizeF(wellSide, wellSide));
    const QPainterPath shape = ContinuousRoundedRect::path(well, wellCornerRadius);
    // The painter state is saved here and restored at the end, so the caller's pen, brush and
    // hints are unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    DropShadow::paint(painter, shape, QColor::fromRgbF(0, 0, 0, 0.08f), 10, QPointF(0, 4));
    painter.fillPath(shape, withOpacity(tokens.previewWellFill, opacity));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(miterStroke(withOpacity(tokens.previewWellStroke, opacity), 1));
    // The path is inset half a pixel so the 1-pixel pen lies fully inside the well. The radius
    // shrinks by the same amount so the curves stay concentric.
    painter.drawPath(ContinuousRoundedRect::path(well.adjusted(0.5, 0.5, -0.5, -0.5), wellCornerRadius - 0.5));
    painter.setPen(miterStroke(withOpacity(tokens.previewWellHighlightStroke, opacity), 0.7));
    // The highlight sits 1.35 in from the edge, inside the outer stroke, again with its radius
    // reduced to match.
    painter.drawPath(ContinuousRoundedRect::path(well.adjusted(1.35, 1.35, -1.35, -1.35), wellCornerRadius - 1.35));
    const QRectF glyph(centre - QPointF(glyphSize / 2, glyphSize / 2), QSizeF(glyphSize, glyphSize));
    SymbolImage::paint(painter, QStringLiteral("photo"), glyph, withOpacity(tokens.iconSecondary, opacity),
                       SymbolImage::Weight::medium);
    painter.restore();
}
