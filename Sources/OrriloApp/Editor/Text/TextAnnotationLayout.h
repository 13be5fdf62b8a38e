#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Text/EditorTextLayout.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;

// A text annotation's text laid out in its style's own points (image points) and measured and
// drawn `scale` times as large: at 1 in the rendered image, at the display scale on the canvas. The
// canvas then breaks lines where the rendered image does whenever both boxes are equally wide in
// image points.
class TextAnnotationLayout
{
public:
    // `style` is the annotation's style, or the draft style when it has none. `referenceWidth` is
    // the width its stored width is a fraction of (the image rectangle's on the canvas, the image's
    // in the rendered image), in the units measured and drawn.
    TextAnnotationLayout(const EditorAnnotation& annotation, const EditorTextStyle& style, double referenceWidth,
                         double scale = 1);

    // The text as drawn.
    const QString& text() const { return m_text; }
    // The box's width and height (at least 18), in the units measured and drawn.
    QSizeF boxSize() const { return m_layout->boxSize(); }
    int lineCount() const { return m_layout->lineCount(); }
    // Draws the text with the box's top-left corner at `topLeft`, struck through as the style says.
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

    // The font a style's text is laid out and drawn in.
    static QFont font(const EditorTextStyle& style);
    // The width of an annotation's box in a reference width (see the constructor).
    static double boxWidth(const EditorAnnotation& annotation, double referenceWidth);

private:
    QString m_text;
    // Shared with every other layout of the same text in the same box.
    std::shared_ptr<const EditorTextLayout> m_layout;
};
