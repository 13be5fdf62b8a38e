#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Text/TextAnnotationLayout.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"

#include <QRectF>
#include <QString>

class QPainter;

// A text annotation on the canvas: its style scaled by the display scale, the text as drawn, and
// its box (origin the mapped start, measured size) in canvas points, measured exactly as the
// editor measures text boxes for hit testing. The text is laid out in image points and drawn at the
// display scale, so it wraps as in the rendered image.
class CanvasTextBox
{
public:
    CanvasTextBox(const EditorAnnotation& annotation, const QRectF& imageRect, const CanvasPaintContext& context);

    const QRectF& box() const { return m_box; }
    const EditorTextStyle& scaledStyle() const { return m_style; }
    const QString& text() const { return m_layout.text(); }
    int lineCount() const { return m_layout.lineCount(); }

    // Draws the text at the top of the box, aligned as its style says.
    void draw(QPainter& painter, const QColor& color) const;

private:
    CanvasTextBox(const EditorAnnotation& annotation, const QRectF& imageRect, const EditorTextStyle& style,
                  const EditorTextStyle& scaledStyle);

    EditorTextStyle m_style;
    TextAnnotationLayout m_layout;
    QRectF m_box;
};
