/*
 * Resolves a text annotation's style, layout and box. stylesFor picks the annotation's own style,
 * or the target's draft style when it has none. On display-scaling targets it also derives the
 * shown style and the layout scale between the two. The private constructor then lays the text out
 * against the image rectangle's width and places the box at the mapped start with the layout's
 * measured size.
 */
#include "Editor/Rendering/AnnotationTextBox.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Text/TextBoxMetrics.h"

AnnotationTextBox::Styles AnnotationTextBox::stylesFor(const EditorAnnotation& annotation,
                                                       const AnnotationPaintTarget& target)
{
    Styles styles;
    styles.own = annotation.textStyle.value_or(target.draftTextStyle);
    // Without display scaling, the shown style is the own style and the scale stays 1.
    styles.shown = styles.own;
    if (target.textFollowsDisplayScale) {
        styles.shown = TextBoxMetrics::previewScaledStyle(
            styles.own, target.imageRect, RectGeometry::hasArea(target.imageRect) ? target.imageSize : std::nullopt);
        styles.scale = TextBoxMetrics::layoutScale(styles.own, styles.shown);
    }
    return styles;
}

AnnotationTextBox::AnnotationTextBox(const EditorAnnotation& annotation, const AnnotationPaintTarget& target)
    : AnnotationTextBox(annotation, target.imageRect, stylesFor(annotation, target))
{
}

// m_box is initialised from m_layout.boxSize(), so m_layout must stay declared before m_box in the
// class.
AnnotationTextBox::AnnotationTextBox(const EditorAnnotation& annotation, const QRectF& imageRect, const Styles& styles)
    : m_style(styles.shown), m_layout(annotation, styles.own, imageRect.width(), styles.scale),
      m_box(RectGeometry::standardized(
          QRectF(CanvasLayout::canvasPoint(annotation.start, imageRect), m_layout.boxSize())))
{
}

void AnnotationTextBox::draw(QPainter& painter, const QColor& color) const
{
    // Only the box's top-left is passed; the layout draws its own measured lines from there.
    m_layout.draw(painter, m_box.topLeft(), color);
}
