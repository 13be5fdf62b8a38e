#pragma once

#include "UI/Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"

#include <QRectF>
#include <QString>

class QPainter;

// A text annotation on the canvas: its style scaled by the display scale, the text as drawn, and
// its box (origin the mapped start, measured size) in canvas points, measured exactly as the
// editor measures text boxes for hit testing.
class CanvasTextBox
{
public:
    CanvasTextBox(const EditorAnnotation& annotation, const QRectF& imageRect, const CanvasPaintContext& context);

    const QRectF& box() const { return m_box; }
    const EditorTextStyle& scaledStyle() const { return m_style; }
    const QString& text() const { return m_text; }

    // Draws the text at the top of the box, aligned as its style says.
    void draw(QPainter& painter, const QColor& color) const;

private:
    EditorTextStyle m_style;
    QString m_text;
    double m_width = 0;
    QRectF m_box;
};
