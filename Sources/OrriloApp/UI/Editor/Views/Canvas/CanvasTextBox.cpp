#include "UI/Editor/Views/Canvas/CanvasTextBox.h"

#include "UI/Editor/Geometry/CanvasLayout.h"
#include "UI/Editor/Geometry/RectGeometry.h"
#include "UI/Editor/Text/EditorFontResolver.h"
#include "UI/Editor/Text/EditorTextLayout.h"
#include "UI/Editor/Text/TextBoxMetrics.h"

#include <cmath>

CanvasTextBox::CanvasTextBox(const EditorAnnotation& annotation, const QRectF& imageRect,
                             const CanvasPaintContext& context)
{
    const bool hasArea = RectGeometry::hasArea(imageRect);
    m_style = TextBoxMetrics::previewScaledStyle(annotation.textStyle.value_or(context.draftTextStyle), imageRect,
                                                 hasArea ? context.imageSize : std::nullopt);
    m_text = m_style.preparedText(annotation.text.value_or(TextBoxMetrics::placeholderText()));
    m_width = TextBoxMetrics::boxWidth(std::abs(annotation.end.x() - annotation.start.x()) * imageRect.width(),
                                       imageRect.width());
    const QSizeF size =
        EditorTextLayout(m_text, EditorFontResolver::font(m_style), m_style.alignment, m_width).boxSize();
    m_box = RectGeometry::standardized(QRectF(CanvasLayout::canvasPoint(annotation.start, imageRect), size));
}

void CanvasTextBox::draw(QPainter& painter, const QColor& color) const
{
    QFont font = EditorFontResolver::font(m_style);
    font.setStrikeOut(m_style.isStrikethrough);
    const EditorTextLayout layout(m_text, font, m_style.alignment, m_width);
    layout.draw(painter, m_box.topLeft(), color);
}
