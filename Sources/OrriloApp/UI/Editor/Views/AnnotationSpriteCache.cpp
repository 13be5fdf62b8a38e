/*
 * Keeps one premultiplied image per annotation id, drawn at the canvas's scale and device pixel
 * ratio, and copies it to the annotation's current place at each paint. A copy is reused while
 * Shape::looksLike finds nothing changed but the position. paint draws again an annotation whose
 * copy fails that test. It draws directly one whose padded bounds leave the canvas or exceed
 * maximumSpriteSide device pixels, and drops the copies of ids it did not meet.
 */
#include "UI/Editor/Views/AnnotationSpriteCache.h"

#include "UI/Editor/Geometry/CanvasLayout.h"
#include "UI/Editor/Rendering/AnnotationPainter.h"
#include "UI/Editor/Text/EditorFontResolver.h"
#include "UI/Editor/Text/EditorTextLayout.h"
#include "UI/Editor/Text/TextBoxMetrics.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Coordinates that agree this closely are the same (a moved copy differs by rounding only).
constexpr double sameness = 1e-9;
// Room around the drawn shape for antialiasing and caps.
constexpr double slack = 3;
// Longest side, in device pixels, a copy may have; beyond it the annotation is drawn directly.
constexpr double maximumSpriteSide = 2048;

bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < sameness && std::abs(a.y() - b.y()) < sameness;
}

// Compares shapes apart from position: the end and every point are taken relative to the start, so
// start (10,10) end (20,30) and start (50,50) end (60,70) both give (10,20) and match. One with
// points and one without never match.
bool sameOffsets(const EditorAnnotation& a, const EditorAnnotation& b)
{
    if (!near(a.end - a.start, b.end - b.start))
        return false;
    if (a.points.has_value() != b.points.has_value())
        return false;
    if (!a.points)
        return true;
    if (a.points->size() != b.points->size())
        return false;
    for (qsizetype index = 0; index < a.points->size(); ++index) {
        if (!near(a.points->at(index) - a.start, b.points->at(index) - b.start))
            return false;
    }
    return true;
}

} // namespace

// The start point itself is not compared, so a moved annotation keeps its copy. The draft style
// counts only for a text annotation without a style of its own; scale may differ by under
// `sameness`, while the pixel ratio must match exactly.
bool AnnotationSpriteCache::Shape::looksLike(const Shape& other) const
{
    const EditorAnnotation& a = annotation;
    const EditorAnnotation& b = other.annotation;
    return a.tool == b.tool && a.color == b.color && a.lineWidth == b.lineWidth && a.fillEnabled == b.fillEnabled
           && a.fillOpacity == b.fillOpacity && a.text == b.text && a.textStyle == b.textStyle
           && std::abs(scale.width() - other.scale.width()) < sameness
           && std::abs(scale.height() - other.scale.height()) < sameness && pixelRatio == other.pixelRatio
           && (a.tool != EditorTool::text || a.textStyle || draftStyle == other.draftStyle) && sameOffsets(a, b);
}

void AnnotationSpriteCache::draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect,
                                 const QSizeF& imageSize, const EditorTextStyle& draftStyle)
{
    // Maps image points onto `imageRect` by translating to its corner and scaling each axis by its
    // ratio to `imageSize`; save and restore leave the caller's transform unchanged.
    painter.save();
    painter.translate(imageRect.topLeft());
    painter.scale(imageRect.width() / imageSize.width(), imageRect.height() / imageSize.height());
    AnnotationPainter::draw(painter, annotation, imageSize, QPointF(), draftStyle);
    painter.restore();
}

QRectF AnnotationSpriteCache::drawnBounds(const EditorAnnotation& annotation, const QRectF& imageRect,
                                          const QSizeF& imageSize, const EditorTextStyle& draftStyle)
{
    // Only the horizontal ratio is taken, and it is used for both axes.
    const double scale = imageRect.width() / imageSize.width();
    const QPointF start = CanvasLayout::canvasPoint(annotation.start, imageRect);
    if (annotation.tool == EditorTool::text) {
        // Laid out as the rendered image lays it out, in image points.
        const EditorTextStyle style = annotation.textStyle.value_or(draftStyle);
        const QString text = style.preparedText(annotation.text.value_or(TextBoxMetrics::placeholderText()));
        const double width = TextBoxMetrics::boxWidth(
            std::abs(annotation.end.x() - annotation.start.x()) * imageSize.width(), imageSize.width());
        const EditorTextLayout layout(text, EditorFontResolver::font(style), style.alignment, width);
        // Text pads by slack plus a quarter of the scaled font size sideways and by slack
        // vertically: a 20-point font at scale 0.5 gives 3 + 2.5 = 5.5 points each side.
        return QRectF(start, QSizeF(width, layout.height()) * scale)
            .adjusted(-slack - style.fontSize * scale / 4, -slack, slack + style.fontSize * scale / 4, slack);
    }
    QRectF box(start, CanvasLayout::canvasPoint(annotation.end, imageRect));
    box = box.normalized();
    if (annotation.points) {
        for (const QPointF& point : *annotation.points)
            box |= QRectF(CanvasLayout::canvasPoint(point, imageRect), QSizeF(0, 0));
    }
    // The arrow head adds 3.2 line widths but at least 10 image points: with lineWidth 4 and scale
    // 0.5, head is 12.8 and reach is (4 + 12.8) × 0.5 + 3 = 11.4 canvas points.
    const double head = annotation.tool == EditorTool::arrow ? std::max(3.2 * annotation.lineWidth, 10.0) : 0;
    const double reach = (annotation.lineWidth + head) * scale + slack;
    return box.adjusted(-reach, -reach, reach, reach);
}

void AnnotationSpriteCache::paint(QPainter& painter, const QList<EditorAnnotation>& annotations,
                                  const std::optional<QUuid>& hidden, const QRectF& canvas, const QRectF& imageRect,
                                  const QSizeF& imageSize, const EditorTextStyle& draftStyle, double pixelRatio)
{
    const QSizeF scale(imageRect.width() / imageSize.width(), imageRect.height() / imageSize.height());
    QSet<QUuid> present;
    for (const EditorAnnotation& annotation : annotations) {
        if (annotation.id == hidden)
            continue;
        present.insert(annotation.id);
        // The start in device pixels; the copy's offset is kept from it, so a move only shifts
        // where the copy lands.
        const QPointF anchor = CanvasLayout::canvasPoint(annotation.start, imageRect) * pixelRatio;
        const Shape shape{annotation, scale, pixelRatio, draftStyle};
        auto sprite = m_sprites.find(annotation.id);
        if (sprite == m_sprites.end() || !sprite->shape.looksLike(shape)) {
            const QRectF bounds = drawnBounds(annotation, imageRect, imageSize, draftStyle);
            const QRect pixels = QRectF(bounds.topLeft() * pixelRatio, bounds.size() * pixelRatio).toAlignedRect();
            // Shapes reaching out of the canvas or larger than a copy is worth are drawn directly.
            if (!canvas.contains(bounds) || pixels.width() > maximumSpriteSide || pixels.height() > maximumSpriteSide) {
                // The id is already in `present`, so pruning below would keep this copy; it is
                // dropped here instead.
                m_sprites.remove(annotation.id);
                draw(painter, annotation, imageRect, imageSize, draftStyle);
                continue;
            }
            // A transparent image of exactly the aligned device-pixel box; the painter is moved to
            // that box's corner and scaled so the drawing code keeps working in logical points.
            QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter spritePainter(&image);
            spritePainter.translate(-QPointF(pixels.topLeft()));
            spritePainter.scale(pixelRatio, pixelRatio);
            draw(spritePainter, annotation, imageRect, imageSize, draftStyle);
            spritePainter.end();
            image.setDevicePixelRatio(pixelRatio);
            sprite = m_sprites.insert(annotation.id, Sprite{shape, image, QPointF(pixels.topLeft()) - anchor});
        }
        // On whole device pixels, so the copy is not resampled.
        const QPoint at = (anchor + sprite->offset).toPoint();
        // Rounding at work: anchor (100.4, 50.6) plus offset (-7, -7) lands on device pixel (93,
        // 44), drawn at (46.5, 22) for a ratio of 2.
        painter.drawImage(QPointF(at) / pixelRatio, sprite->image);
    }
    // Copies for ids no longer listed, and for the hidden one, are discarded.
    for (auto sprite = m_sprites.begin(); sprite != m_sprites.end();) {
        if (present.contains(sprite.key()))
            ++sprite;
        else
            sprite = m_sprites.erase(sprite);
    }
}
