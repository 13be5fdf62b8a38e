/*
 * Measures a text annotation on the canvas: the public constructor takes the annotation's style or
 * the draft one, scales it for the display and delegates, placing the box at the mapped start.
 */
#include "UI/Editor/Views/Canvas/CanvasTextBox.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Text/TextBoxMetrics.h"

CanvasTextBox::CanvasTextBox(const EditorAnnotation& annotation, const QRectF& imageRect,
                             const CanvasPaintContext& context)
    : CanvasTextBox(
        annotation, imageRect, annotation.textStyle.value_or(context.draftTextStyle),
        TextBoxMetrics::previewScaledStyle(annotation.textStyle.value_or(context.draftTextStyle), imageRect,
                                           RectGeometry::hasArea(imageRect) ? context.imageSize : std::nullopt))
{
}

CanvasTextBox::CanvasTextBox(const EditorAnnotation& annotation, const QRectF& imageRect, const EditorTextStyle& style,
                             const EditorTextStyle& scaledStyle)
    : m_style(scaledStyle),
      m_layout(annotation, style, imageRect.width(), TextBoxMetrics::layoutScale(style, scaledStyle)),
      m_box(RectGeometry::standardized(
          QRectF(CanvasLayout::canvasPoint(annotation.start, imageRect), m_layout.boxSize())))
{
}

void CanvasTextBox::draw(QPainter& painter, const QColor& color) const
{
    m_layout.draw(painter, m_box.topLeft(), color);
}
