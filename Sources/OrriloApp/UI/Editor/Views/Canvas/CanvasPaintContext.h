#pragma once

#include "Editor/Model/EditorTextStyle.h"
#include "Editor/Rendering/AnnotationPaintTarget.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <optional>

// What drawing on the canvas needs besides an annotation and the image rectangle: the screenshot's
// size in points (none when it cannot be read: text then keeps its size), the style of text
// annotations without a style of their own, and the accent colour of the appearance.
struct CanvasPaintContext
{
    std::optional<QSizeF> imageSize;
    EditorTextStyle draftTextStyle;
    QColor accent;

    // Drawing on the canvas with the image lying at `imageRect`.
    AnnotationPaintTarget target(const QRectF& imageRect) const
    {
        return AnnotationPaintTarget::canvas(imageRect, imageSize, draftTextStyle, accent);
    }
};
