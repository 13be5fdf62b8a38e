/*
 * Takes pictures of a canvas for pixel comparison. drawn grabs a widget as it paints now at a
 * chosen device pixel ratio. shown pictures the canvas under test. freshPaint builds a second
 * canvas over the same state, with the same palette, font and size, and pictures that.
 */
#include "CanvasPictures.h"

#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include <algorithm>
#include <cstdlib>

namespace {

QImage drawn(QWidget& widget, double scale)
{
    // At scale 1 the widget's own grab is used. Other scales render into an image whose device
    // pixel ratio makes the widget paint at that many pixels per point: an 800 x 500 widget at 2
    // gives 1600 x 1000 pixels.
    if (scale == 1)
        return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

} // namespace

int differingPixels(const QImage& a, const QImage& b)
{
    // Pictures of different sizes count every pixel of the first as differing.
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                          std::abs(qAlpha(p) - qAlpha(q))})
                > 2)
                ++count;
        }
    return count;
}

QImage shown(EditorCanvasView& canvas, double scale) { return drawn(canvas, scale); }

QImage freshPaint(EditorState& state, const EditorCanvasView& canvas, double scale)
{
    EditorCanvasView fresh(state);
    fresh.setPalette(canvas.palette());
    fresh.setFont(canvas.font());
    fresh.resize(canvas.size());
    return drawn(fresh, scale);
}
