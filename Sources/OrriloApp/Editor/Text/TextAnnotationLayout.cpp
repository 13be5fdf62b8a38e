/*
 * Builds a text annotation's layout from its style. The text, or the placeholder when it has none,
 * is prepared by the style and laid out through TextLayoutCache, at a width derived from the
 * annotation's horizontal span. draw() hands off to that cached layout.
 */
#include "Editor/Text/TextAnnotationLayout.h"

#include "Editor/Text/EditorFontResolver.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "Editor/Text/TextLayoutCache.h"

#include <cmath>

QFont TextAnnotationLayout::font(const EditorTextStyle& style)
{
    QFont font = EditorFontResolver::font(style);
    // A decoration only: it moves no glyph and changes no measurement.
    font.setStrikeOut(style.isStrikethrough);
    return font;
}

double TextAnnotationLayout::boxWidth(const EditorAnnotation& annotation, double referenceWidth)
{
    // The span is normalized: start x 0.1 and end x 0.4 on a 500-wide reference give 150 before
    // TextBoxMetrics adjusts it.
    return TextBoxMetrics::boxWidth(std::abs(annotation.end.x() - annotation.start.x()) * referenceWidth,
                                    referenceWidth);
}

TextAnnotationLayout::TextAnnotationLayout(const EditorAnnotation& annotation, const EditorTextStyle& style,
                                           double referenceWidth, double scale)
    : m_text(style.preparedText(annotation.text.value_or(TextBoxMetrics::placeholderText()))),
      m_layout(
          TextLayoutCache::layout(m_text, font(style), style.alignment, boxWidth(annotation, referenceWidth), scale))
{
}

void TextAnnotationLayout::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    m_layout->draw(painter, topLeft, color);
}
