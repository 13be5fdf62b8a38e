#pragma once

#include "Editor/Model/EditorTextAlignment.h"
#include "Editor/Text/WrappedTextLines.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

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
//
// The layout can be kept and given new text: only the lines the change can move are laid out again
// (see WrappedTextLines), with the same result as a fresh layout of the new text.
class EditorTextLayout
{
public:
    EditorTextLayout(const QString& text, const QFont& font, EditorTextAlignment alignment, double width,
                     double scale = 1);
    EditorTextLayout(const EditorTextLayout&) = delete;
    EditorTextLayout& operator=(const EditorTextLayout&) = delete;

    // Lays out `text` in place of the current text: all of it, or with a budget of characters about
    // as many lines as hold them (see WrappedTextLines); continueLayout() lays out more.
    void setText(const QString& text, qsizetype budget = WrappedTextLines::unlimited);
    void continueLayout(qsizetype budget = WrappedTextLines::unlimited);
    bool isComplete() const { return m_lines.isComplete(); }
    const QString& text() const { return m_lines.text(); }

    // The laid-out height with font leading, rounded up to whole points. While lines are still to be
    // laid out, the rest of the text is reckoned as tall as the text laid out so far, for its length.
    double height() const { return m_height; }
    // (width, height held to at least 18).
    QSizeF boxSize() const;
    int lineCount() const { return m_lines.lineCount(); }
    // Where each line starts in the text.
    QList<int> lineStarts() const { return m_lines.lineStarts(); }
    // How many lines the last setText() laid out again.
    int linesLaidOutByLastChange() const { return m_lines.linesBrokenByLastChange(); }
    // Draws the text with its top-left corner at `topLeft`, in `color`: the lines the painter can show.
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

    // The 72-dpi device layouts are made for.
    static const QPaintDevice* referenceDevice();

private:
    void measure();

    double m_width = 0;
    double m_scale = 1;
    WrappedTextLines m_lines;
    double m_height = 0;
};
