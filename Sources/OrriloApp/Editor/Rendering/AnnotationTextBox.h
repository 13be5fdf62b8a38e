#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Rendering/AnnotationPaintTarget.h"
#include "Editor/Text/TextAnnotationLayout.h"

#include <QRectF>
#include <QString>

class QPainter;

// A text annotation as a target draws it: its style (scaled by the display scale where the target
// follows it), the text as drawn, and its box (origin the mapped start, measured size) in the
// target's points, measured exactly as the editor measures text boxes for hit testing. The text is
// laid out in image points and drawn at the display scale, so the canvas wraps it as the rendered
// image does.
class AnnotationTextBox
{
public:
    AnnotationTextBox(const EditorAnnotation& annotation, const AnnotationPaintTarget& target);

    const QRectF& box() const { return m_box; }
    const EditorTextStyle& scaledStyle() const { return m_style; }
    const QString& text() const { return m_layout.text(); }
    int lineCount() const { return m_layout.lineCount(); }

    // Draws the text at the top of the box, aligned as its style says.
    void draw(QPainter& painter, const QColor& color) const;

private:
    // The annotation's own style, the style it is shown in, and the layout's scale between them.
    struct Styles
    {
        EditorTextStyle own;
        EditorTextStyle shown;
        double scale = 1;
    };
    static Styles stylesFor(const EditorAnnotation& annotation, const AnnotationPaintTarget& target);
    AnnotationTextBox(const EditorAnnotation& annotation, const QRectF& imageRect, const Styles& styles);

    EditorTextStyle m_style;
    TextAnnotationLayout m_layout;
    QRectF m_box;
};
