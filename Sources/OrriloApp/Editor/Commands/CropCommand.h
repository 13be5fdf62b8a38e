#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class EditorState;

// Crops the screenshot to a rectangle of the image and writes the result over the file. The crop is
// cut from the flattened composition rendered at the screenshot's own pixel density, so what is
// drawn inside the rectangle becomes pixels and a high-density screenshot keeps its resolution.
// Success clears the annotations (they are pixels now) and tells the file's owner; one undo step
// brings the earlier bytes back. A refused or failed crop changes nothing, the history included.
class CropCommand
{
public:
    // A side of this much of the image or less is refused without a word.
    static constexpr double minimumNormalizedSide = 0.01;

    explicit CropCommand(EditorState& state) : m_state(state) {}

    // Crops to the rectangle spanned by two points in image fractions.
    void applyCrop(const QPointF& start, const QPointF& end);

    // The rectangle of the rendered composition's pixels that shows `crop` (image fractions) of the
    // image, rounded outwards to whole pixels; empty when nothing of the image is inside.
    static QRectF pixelRect(const QRectF& crop, const QSize& renderedPixels, const QSizeF& imagePoints, double margin);

private:
    void fail(const QString& reason);

    EditorState& m_state;
};
