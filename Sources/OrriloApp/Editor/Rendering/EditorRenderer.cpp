/*
 * Flattens an editor state into one QImage. render checks the source's pixel density and sizes a
 * canvas of the image plus margins at that density. It then paints, in order, the gradient
 * background and white wash, the shadow, the image with its rounded corners, and each annotation
 * in list order, so later annotations cover earlier ones. Painting happens at 72 dots per inch so
 * that font points are logical pixels. The resolution is set to the real density only after the
 * painter has ended.
 */
#include "Editor/Rendering/EditorRenderer.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Rendering/AnnotationPainter.h"
#include "Editor/Rendering/RenderBuffer.h"
#include "Editor/Rendering/ShadowPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace EditorRenderer {

namespace {

// Used with 72 points per inch to turn the density into the finished image's dots per metre.
constexpr double metresPerInch = 0.0254;
// Font points are logical pixels while painting.
constexpr int dotsPerMeterAt72Dpi = 2835;

// A radius of zero or less gives a plain rectangle. The result is the image's shape, used both for
// drawing it and for casting its shadow.
QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

void drawImage(QPainter& painter, const QImage& image, const QRectF& target, double cornerRadius)
{
    if (!(cornerRadius > 0)) {
        painter.drawImage(target, image);
        return;
    }
    // A clip path would cut the corners without antialiasing; fill the rounded shape with the image.
    QBrush brush(image);
    // The brush's texture is scaled from image pixels to the target's size and then moved to its
    // corner, so the image fills exactly the target rectangle. A 2000-pixel-wide image in a
    // 1000-point rectangle is scaled by 0.5.
    brush.setTransform(QTransform::fromScale(target.width() / image.width(), target.height() / image.height())
                       * QTransform::fromTranslate(target.left(), target.top()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(target, cornerRadius), brush);
    painter.restore();
}

} // namespace

std::optional<double> pixelDensity(const LoadedImage& image)
{
    if (!(image.pointSize.width() > 0) || !(image.pointSize.height() > 0) || image.image.isNull())
        return std::nullopt;
    // Only the width is used: a 2880-pixel-wide image of 1440 points gives a density of 2.
    return image.image.width() / image.pointSize.width();
}

std::optional<QImage> render(const EditorRenderInput& input)
{
    const std::optional<double> density = pixelDensity(input.source);
    if (!density)
        return std::nullopt;
    const QImage& source = input.source.image;
    const QSizeF imageSize = input.source.pointSize;
    const double margin = input.backgroundEnabled ? CanvasLayout::backgroundMargin(input.canvasPadding) : 0;
    const QSizeF canvasSize(imageSize.width() + 2 * margin, imageSize.height() + 2 * margin);
    if (!(canvasSize.width() > 0) || !(canvasSize.height() > 0))
        return std::nullopt;

    // Each side is rounded to the nearest pixel and kept at least 1: 1440.4 points at density 2
    // gives 2881 pixels.
    const QSize pixels(std::max(1, int(std::lround(canvasSize.width() * *density))),
                       std::max(1, int(std::lround(canvasSize.height() * *density))));
    // With the background on, or an image without transparency, every pixel ends up opaque.
    const bool opaque = input.backgroundEnabled || !source.hasAlphaChannel();
    QImage canvas = RenderBuffer::create(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    // The background or an opaque image covers every pixel; otherwise the canvas starts clear.
    if (!input.backgroundEnabled)
        canvas.fill(Qt::transparent);
    // With the device pixel ratio set, the painter works in points, so every rectangle below is in
    // points.
    canvas.setDevicePixelRatio(*density);
    // 72 dpi only while painting, so font sizes in points paint as that many logical pixels; the
    // real resolution is set after the painter ends.
    canvas.setDotsPerMeterX(dotsPerMeterAt72Dpi);
    canvas.setDotsPerMeterY(dotsPerMeterAt72Dpi);

    const QRectF canvasRect(QPointF(0, 0), canvasSize);
    const QRectF imageRect(margin, margin, imageSize.width(), imageSize.height());
    const double cornerRadius = input.backgroundEnabled ? input.cornerRadius : 0;
    {
        // The painter lives in this block so that it ends before the resolution is changed and the
        // canvas is returned.
        QPainter painter(&canvas);
        if (input.backgroundEnabled) {
            // The preset's gradient covers the whole canvas, margins included, and the wash then
            // lightens it evenly.
            painter.fillRect(canvasRect, input.backgroundPreset.gradientFill(canvasRect));
            if (input.implicitBackgroundEnabled) {
                QColor wash(Qt::white);
                wash.setAlphaF(float(EditorBackgroundStyle::washOpacity(input.implicitBackgroundAmount)));
                painter.fillRect(canvasRect, wash);
            }
        }
        const EditorBackgroundStyle::ContentShadow& shadow = input.shadow;
        const QPainterPath imageShape = roundedRect(imageRect, cornerRadius);
        // The shadow is skipped when either its blur or its opacity is negligible.
        if (shadow.radius > 0.01 && shadow.opacity > 0.001) {
            QColor shadowColor(Qt::black);
            shadowColor.setAlphaF(float(shadow.opacity));
            // The image hides the shadow inside its rectangle, except at rounded corners.
            const QRectF covered = imageRect.adjusted(cornerRadius, cornerRadius, -cornerRadius, -cornerRadius);
            // For an opaque source, the covered rectangle (inset by the corner radius) is left out
            // of the shadow. A source with alpha passes an empty rectangle, so the whole shadow is
            // painted under its see-through pixels.
            ShadowPainter::paint(painter, imageShape, shadowColor, shadow.radius, QPointF(0, shadow.yOffset), *density,
                                 source.hasAlphaChannel() ? QRectF() : covered);
            // The black shape that casts the shadow shows only through transparent image pixels.
            if (source.hasAlphaChannel()) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(imageShape, Qt::black);
            }
        }
        // The image is drawn after the shadow and the black shape, so it covers both.
        drawImage(painter, source, imageRect, cornerRadius);
        // Annotations use the rendered-image target: image points, circular corners and no crop
        // frame.
        const AnnotationPaintTarget target = AnnotationPaintTarget::renderedImage(imageRect, input.draftTextStyle);
        for (const EditorAnnotation& annotation : input.annotations)
            AnnotationPainter::draw(painter, annotation, target);
    }
    // 72 points per inch at the density: density 2 gives 144 dpi, and round(144 / 0.0254) = 5669
    // dots per metre.
    const int dotsPerMeter = int(std::lround(72.0 * *density / metresPerInch));
    canvas.setDotsPerMeterX(dotsPerMeter);
    canvas.setDotsPerMeterY(dotsPerMeter);
    return canvas;
}

} // namespace EditorRenderer
