#include "Editor/Text/TextAnnotationLayout.h"

#include "Editor/Text/EditorFontResolver.h"
#include "Editor/Text/TextBoxMetrics.h"

#include <cmath>

namespace {

QFont fontFor(const EditorTextStyle& style)
{
    QFont font = EditorFontResolver::font(style);
    // A decoration only: it moves no glyph and changes no measurement.
    font.setStrikeOut(style.isStrikethrough);
    return font;
}

} // namespace

TextAnnotationLayout::TextAnnotationLayout(const EditorAnnotation& annotation, const EditorTextStyle& style,
                                           double referenceWidth, double scale)
    : m_text(style.preparedText(annotation.text.value_or(TextBoxMetrics::placeholderText()))),
      m_layout(m_text, fontFor(style), style.alignment,
               TextBoxMetrics::boxWidth(std::abs(annotation.end.x() - annotation.start.x()) * referenceWidth,
                                        referenceWidth),
               scale)
{
}

void TextAnnotationLayout::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    m_layout.draw(painter, topLeft, color);
}
