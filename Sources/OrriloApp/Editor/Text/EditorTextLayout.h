#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

class QPainter;
class QPaintDevice;

// Text laid out in a box of fixed width and unlimited height, lines wrapped at word boundaries
// (inside a word where a word alone is too wide) and aligned as the style says. The layout is made
// for a 72-dpi device, so font points are logical pixels; drawing it on any painter keeps the
// measured geometry.
//
// With a `scale`, the font's points are laid out in a box `width / scale` wide and measured and
// drawn `scale` times as large: text laid out in image points shows on the canvas with the line
// breaks of the rendered image, which a font sized for the canvas would not keep (glyph advances do
// not grow in proportion to the size).
class EditorTextLayout
{
public:
    EditorTextLayout(const QString& text, const QFont& font, EditorTextAlignment alignment, double width,
                     double scale = 1);
    EditorTextLayout(const EditorTextLayout&) = delete;
    EditorTextLayout& operator=(const EditorTextLayout&) = delete;

    // The laid-out height with font leading, rounded up to whole points.
    double height() const { return m_height; }
    // (width, height held to at least 18).
    QSizeF boxSize() const;
    int lineCount() const { return m_layout.lineCount(); }
    // Where each line starts in the text.
    QList<int> lineStarts() const;
    // Draws the text with its top-left corner at `topLeft`, in `color`.
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

    // The 72-dpi device layouts are made for.
    static const QPaintDevice* referenceDevice();

private:
    QTextLayout m_layout;
    double m_width = 0;
    double m_scale = 1;
    double m_height = 0;
};
