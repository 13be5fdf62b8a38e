/*
 * Draws everything beneath the annotations into one kept image. image() compares the stage with
 * the last one and calls render only when it differs. render fills the rounded canvas with a faint
 * base, adds the background gradient and white wash when enabled, then the screenshot, and finally
 * cuts everything to the rounded canvas with a mask. drawScreenshot paints the shadow, works out
 * which source pixels show and where they land, and draws a smoothly scaled copy when those pixels
 * outnumber the target's; scaledRegion keeps that copy until the source, the region or the target
 * size change.
 */
#include "UI/Editor/Views/Canvas/CanvasStageRenderer.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/Model/EditorBackgroundPreset.h"
#include "Editor/Rendering/ShadowPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A positive radius gives the continuous rounded shape; zero or below gives the plain rectangle.
QPainterPath imageShape(const QRectF& rect, double radius)
{
    if (radius > 0)
        return ContinuousRoundedRect::path(rect, radius);
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// Part of an image; without copying its pixels where whole bytes hold each pixel.
QImage region(const QImage& source, const QRect& rect)
{
    // Pixels of under a byte, or indexed ones, cannot be addressed by whole bytes, so those are
    // copied.
    if (source.depth() < 8 || source.format() == QImage::Format_Indexed8)
        return source.copy(rect);
    // Offset of the rect's top-left pixel: rows times bytes per line plus columns times bytes per
    // pixel; at (10, 2) in a 32-bit image of 4000 bytes per line that is 2 × 4000 + 10 × 4 = 8040.
    // The rect must lie inside the source.
    const uchar* start = source.constBits() + qsizetype(rect.top()) * source.bytesPerLine()
                         + qsizetype(rect.left()) * (source.depth() / 8);
    // The result reads the source's memory with its row stride, so it is usable only while the
    // source lives unchanged; scaledRegion scales it at once.
    return QImage(start, rect.width(), rect.height(), source.bytesPerLine(), source.format());
}

} // namespace

const QImage& CanvasStageRenderer::image(const CanvasStage& stage)
{
    // The first call, or a stage differing in any compared field, redraws; otherwise the kept
    // image is returned as is.
    if (!m_stage || !(*m_stage == stage)) {
        m_image = render(stage);
        m_stage = stage;
        ++m_renderCount;
    }
    return m_image;
}

QImage CanvasStageRenderer::render(const CanvasStage& stage)
{
    // A ratio of zero or below is treated as 1.
    const double dpr = stage.devicePixelRatio > 0 ? stage.devicePixelRatio : 1;
    // Rounded up and at least 1: a 100.5 × 80 point canvas at ratio 2 gives 201 × 160 pixels.
    const QSize pixels(std::max(1, int(std::ceil(stage.canvasSize.width() * dpr))),
                       std::max(1, int(std::ceil(stage.canvasSize.height() * dpr))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter below works in canvas points.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    const QRectF canvas(QPointF(0, 0), stage.canvasSize);
    const QPainterPath canvasShape = ContinuousRoundedRect::path(canvas, canvasCornerRadius);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(canvasShape, QColor(0, 0, 0, 20));
        if (stage.backgroundEnabled) {
            const EditorBackgroundPreset& preset = EditorBackgroundPreset::withID(stage.backgroundPresetID);
            painter.fillRect(stage.stageRect, preset.gradientFill(stage.stageRect));
            if (stage.washEnabled) {
                QColor wash(Qt::white);
                wash.setAlphaF(float(std::clamp(EditorBackgroundStyle::washOpacity(stage.washAmount), 0.0, 1.0)));
                painter.fillRect(stage.stageRect, wash);
            }
        }
        if (!stage.image.isNull())
            drawScreenshot(painter, stage);

        // Everything stays inside the canvas's rounded corners.
        QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(dpr);
        mask.fill(Qt::transparent);
        {
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.fillPath(canvasShape, Qt::black);
        }
        // DestinationIn keeps what was drawn only where the mask is opaque, cutting the corners
        // with antialiased edges.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QPointF(0, 0), mask);
    }
    return image;
}

void CanvasStageRenderer::drawScreenshot(QPainter& painter, const CanvasStage& stage)
{
    const QImage& source = stage.image;
    const QRectF imageRect = stage.imageRect;
    // Only the part inside the canvas is drawn; nothing when the screenshot lies wholly outside.
    const QRectF visible = imageRect.intersected(QRectF(QPointF(0, 0), stage.canvasSize));
    if (visible.isEmpty() || source.isNull())
        return;
    const double dpr = stage.devicePixelRatio > 0 ? stage.devicePixelRatio : 1;
    const double radius = stage.backgroundEnabled ? stage.cornerRadius : 0;
    const QPainterPath shape = imageShape(imageRect, radius);

    const auto& shadow = stage.shadow;
    if (shadow.radius > 0.01 && shadow.opacity > 0.001) {
        QColor color(Qt::black);
        color.setAlphaF(float(shadow.opacity));
        // An opaque screenshot will cover the shadow's middle, so the rectangle inset by the
        // radius is passed as covered; with an alpha channel nothing counts as covered.
        const QRectF covered =
            source.hasAlphaChannel() ? QRectF() : imageRect.adjusted(radius, radius, -radius, -radius);
        ShadowPainter::paint(painter, shape, color, shadow.radius, QPointF(0, shadow.yOffset), dpr, covered);
    }

    // The part of the screenshot that shows, and where it lands.
    const double pixelsPerPointX = source.width() / imageRect.width();
    const double pixelsPerPointY = source.height() / imageRect.height();
    // Start edges are floored and end edges ceiled so partly visible pixels count; the corner form
    // takes inclusive ends, hence the -1. Visible from 10.3 to 20 points in at 4 per point gives
    // pixels 41 to 79.
    QRect sourceRect(QPoint(int(std::floor((visible.left() - imageRect.left()) * pixelsPerPointX)),
                            int(std::floor((visible.top() - imageRect.top()) * pixelsPerPointY))),
                     QPoint(int(std::ceil((visible.right() - imageRect.left()) * pixelsPerPointX)) - 1,
                            int(std::ceil((visible.bottom() - imageRect.top()) * pixelsPerPointY)) - 1));
    // Keeps rounding from reaching past the source's pixels.
    sourceRect = sourceRect.intersected(source.rect());
    if (sourceRect.isEmpty())
        return;
    // Mapped back from whole source pixels, so the target may reach slightly past the visible part
    // but lines up with those pixels exactly.
    const QRectF target(imageRect.left() + sourceRect.left() / pixelsPerPointX,
                        imageRect.top() + sourceRect.top() / pixelsPerPointY, sourceRect.width() / pixelsPerPointX,
                        sourceRect.height() / pixelsPerPointY);

    const QImage* drawn = &source;
    QRectF drawnSource = QRectF(sourceRect);
    const QSize targetPixels(std::max(1, int(std::lround(target.width() * dpr))),
                             std::max(1, int(std::lround(target.height() * dpr))));
    // Shown smaller than its pixels: scaled down with area averaging, which keeps text legible.
    if (targetPixels.width() < sourceRect.width() || targetPixels.height() < sourceRect.height()) {
        // The scaled copy holds only the visible region, so its whole rect becomes the source
        // rect.
        drawn = &scaledRegion(source, sourceRect, targetPixels);
        drawnSource = QRectF(drawn->rect());
    }

    painter.save();
    // Smoothing only for the original; the scaled copy already has the target's pixel size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, drawn == &source);
    if (radius > 0) {
        QBrush brush(*drawn);
        // Maps the drawn source rect onto the target: its corner to the origin, scaled to the
        // target's size, moved to the target's corner; filling the rounded shape then clips the
        // picture to its corners.
        brush.setTransform(
            QTransform::fromTranslate(-drawnSource.left(), -drawnSource.top())
            * QTransform::fromScale(target.width() / drawnSource.width(), target.height() / drawnSource.height())
            * QTransform::fromTranslate(target.left(), target.top()));
        painter.fillPath(shape, brush);
    } else {
        painter.drawImage(target, *drawn, drawnSource);
    }
    painter.restore();
}

const QImage& CanvasStageRenderer::scaledRegion(const QImage& source, const QRect& sourceRect,
                                                const QSize& targetPixels)
{
    // Any change of source, visible region or target size scales again.
    const ScaledKey key{source.cacheKey(), sourceRect, targetPixels};
    if (m_scaledKey != key) {
        m_scaled = region(source, sourceRect).scaled(targetPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledKey = key;
        ++m_scaleCount;
    }
    return m_scaled;
}
