/*
 * Keeps one device-pixel copy per annotation id, of the annotations or of their selection marks
 * depending on the layer, and copies it to where the annotation now lies. A copy is reused while
 * Shape::looksLike finds only the position changed and the copy still covers what shows inside the
 * canvas. Otherwise it is drawn again, or drawn directly when larger than maximumSpriteSide.
 * Shapes are held only out to half the canvas's size past each edge. Each copy is clipped by the
 * canvas rectangle when it avoids the rounded corners, else by the canvas path.
 */
#include "UI/Editor/Views/Canvas/AnnotationSpriteCache.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Rendering/AnnotationPainter.h"
#include "Editor/Rendering/AnnotationTextBox.h"
#include "UI/Editor/Views/Canvas/SelectionOverlayPainter.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Coordinates that agree this closely are the same (a moved copy differs by rounding only).
constexpr double sameness = 1e-9;
// Room around the drawn shape for antialiasing, caps and miters.
constexpr double slack = 3;
// Longest side, in device pixels, of a copy.
constexpr double maximumSpriteSide = 2048;
// How far the canvas's rounded corners reach in from its edges.
constexpr double cornerReach = 12;
// How far selection marks reach out of their outline and handle centres: half a square text
// handle and its stroke.
constexpr double markReach = SelectionOverlayPainter::textHandleSide / 2 + 1;

bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < sameness && std::abs(a.y() - b.y()) < sameness;
}

// Position-free comparison: the end and the points are taken relative to the start; one with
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

// Text and text style count only for the text tool; positions never count.
bool AnnotationSpriteCache::looksAlike(const EditorAnnotation& a, const EditorAnnotation& b)
{
    const bool sameText = a.tool != EditorTool::text || (a.text == b.text && a.textStyle == b.textStyle);
    return a.tool == b.tool && a.color == b.color && a.lineWidth == b.lineWidth && a.fillEnabled == b.fillEnabled
           && a.fillOpacity == b.fillOpacity && sameText && sameOffsets(a, b);
}

// Only the part of `area` inside `bounds` matters, and with none the result is true. For bounds
// (0,0,800,600) and area (5,5,50,50), the shown part meets the top-left 12-point square, so the
// result is false and the caller clips by the path.
bool AnnotationSpriteCache::clearOfCorners(const QRectF& area, const QRectF& bounds)
{
    const QRectF shown = area.intersected(bounds);
    if (shown.isEmpty())
        return true;
    const QSizeF corner(cornerReach, cornerReach);
    const QRectF corners[] = {
        QRectF(bounds.topLeft(), corner),
        QRectF(QPointF(bounds.right() - cornerReach, bounds.top()), corner),
        QRectF(QPointF(bounds.left(), bounds.bottom() - cornerReach), corner),
        QRectF(QPointF(bounds.right() - cornerReach, bounds.bottom() - cornerReach), corner),
    };
    return std::none_of(std::begin(corners), std::end(corners),
                        [&](const QRectF& square) { return square.intersects(shown); });
}

// Text is laid out against the image size and, without a style of its own, the draft style, so
// those count only for text. Handles and the accent must also match; the image rect size may
// differ by under `sameness`, while the pixel ratio must match exactly.
bool AnnotationSpriteCache::Shape::looksLike(const EditorAnnotation& other, const QSizeF& otherImageRectSize,
                                             double otherPixelRatio, const CanvasPaintContext& otherContext,
                                             bool otherHandles) const
{
    const bool sameTextContext = annotation.tool != EditorTool::text
                                 || ((annotation.textStyle || context.draftTextStyle == otherContext.draftTextStyle)
                                     && context.imageSize == otherContext.imageSize);
    return sameTextContext && std::abs(imageRectSize.width() - otherImageRectSize.width()) < sameness
           && std::abs(imageRectSize.height() - otherImageRectSize.height()) < sameness && pixelRatio == otherPixelRatio
           && handles == otherHandles && context.accent == otherContext.accent && looksAlike(annotation, other);
}

QRectF AnnotationSpriteCache::drawnBounds(const EditorAnnotation& annotation, const QRectF& imageRect,
                                          const CanvasPaintContext& context)
{
    // Text bounds come from its laid-out box; a quarter of the scaled font size is added sideways
    // and below, so a 16-point scaled font gives 7 points left, right and bottom and 3 on top.
    if (annotation.tool == EditorTool::text) {
        // Glyphs may lean out of their box a little (italics, overhangs).
        const AnnotationTextBox box(annotation, context.target(imageRect));
        const double lean = box.scaledStyle().fontSize / 4;
        return box.box().adjusted(-slack - lean, -slack, slack + lean, slack + lean);
    }
    QRectF bounds = QRectF(CanvasLayout::canvasPoint(annotation.start, imageRect),
                           CanvasLayout::canvasPoint(annotation.end, imageRect))
                        .normalized();
    if (annotation.points) {
        for (const QPointF& point : *annotation.points)
            bounds = RectGeometry::including(bounds, CanvasLayout::canvasPoint(point, imageRect));
    }
    // Strokes are in canvas points; a right-angled miter reaches under a width out, an arrow's head
    // its length.
    const double head =
        annotation.tool == EditorTool::arrow ? AnnotationPainter::arrowHeadLength(annotation.lineWidth) : 0;
    // Reach is in canvas points and does not follow the zoom: a 1-point line that is not an arrow
    // gets max(1, 2) + 0 + 3 = 5.
    const double reach = std::max(annotation.lineWidth, 2.0) + head + slack;
    return bounds.adjusted(-reach, -reach, reach, reach);
}

QRectF AnnotationSpriteCache::markBounds(const EditorAnnotation& annotation, const QRectF& imageRect,
                                         const CanvasPaintContext& context, bool handles)
{
    // The outline, grown to take in each handle centre when handles show, then padded by half a
    // text handle, its stroke and slack.
    QRectF bounds = SelectionOverlayPainter::outlineRect(annotation, imageRect, context);
    if (handles) {
        for (const QPointF& centre : SelectionOverlayPainter::handleCentres(annotation, imageRect, context))
            bounds = RectGeometry::including(bounds, centre);
    }
    const double reach = markReach + slack;
    return bounds.adjusted(-reach, -reach, reach, reach);
}

void AnnotationSpriteCache::draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect,
                                 bool handles, const CanvasPaintContext& context) const
{
    if (m_layer == Layer::selectionMarks)
        SelectionOverlayPainter::draw(painter, annotation, imageRect, handles, context);
    else
        AnnotationPainter::draw(painter, annotation, context.target(imageRect));
}

void AnnotationSpriteCache::paint(QPainter& painter, const QList<EditorAnnotation>& annotations,
                                  const std::optional<QUuid>& hidden, const QPainterPath& canvas,
                                  const QRectF& imageRect, const CanvasPaintContext& context, double pixelRatio,
                                  const std::optional<QUuid>& handlesFor)
{
    const QRectF bounds = canvas.boundingRect();
    // Picks the clip for each placed copy: the rectangle when the copy is clear of the corners,
    // else the canvas path.
    const auto clipFor = [&](const QRectF& area) {
        if (clearOfCorners(area, bounds))
            painter.setClipRect(bounds);
        else
            painter.setClipPath(canvas);
    };
    // A shape reaching past the canvas is held as far as a drag could soon bring it in.
    const QRectF reach =
        bounds.adjusted(-bounds.width() / 2, -bounds.height() / 2, bounds.width() / 2, bounds.height() / 2);
    painter.save();
    QSet<QUuid> present;
    for (const EditorAnnotation& annotation : annotations) {
        if (annotation.id == hidden)
            continue;
        present.insert(annotation.id);
        const QPointF start = CanvasLayout::canvasPoint(annotation.start, imageRect);
        const QPointF anchor = start * pixelRatio;
        // Handles show only in the marks layer, and only on the annotation `handlesFor`.
        const bool handles = m_layer == Layer::selectionMarks && annotation.id == handlesFor;
        auto sprite = m_sprites.find(annotation.id);
        // A copy of a shape reaching past the canvas holds only part of it, and after a move it
        // may no longer cover what now shows. Placement is rounded as when drawing, and half a
        // point of slack absorbs that rounding.
        const auto holds = [&](const Sprite& held) {
            // The part of the shape inside the canvas must lie in what the copy holds.
            const QRectF needed = held.drawn.translated(start).intersected(bounds);
            const QPoint at = (anchor + held.offset).toPoint();
            const QRectF placed(QPointF(at) / pixelRatio, QSizeF(held.image.size()) / pixelRatio);
            return needed.isEmpty() || placed.adjusted(-0.5, -0.5, 0.5, 0.5).contains(needed);
        };
        if (sprite == m_sprites.end()
            || !sprite->shape.looksLike(annotation, imageRect.size(), pixelRatio, context, handles)
            || !holds(*sprite)) {
            // Counts each annotation that misses its copy, including one found below to be wholly
            // out of reach.
            ++m_drawCount;
            const QRectF drawn = m_layer == Layer::selectionMarks ? markBounds(annotation, imageRect, context, handles)
                                                                  : drawnBounds(annotation, imageRect, context);
            // The copy covers the drawn area only as far as `reach`: for an 800 by 600 canvas at
            // the origin, that runs from (-400,-300) to (1200,900).
            const QRectF kept = drawn.intersected(reach);
            const QRect pixels = QRectF(kept.topLeft() * pixelRatio, kept.size() * pixelRatio).toAlignedRect();
            // Nothing of it can show.
            if (kept.isEmpty()) {
                // Nothing lies within reach, so nothing inside the canvas: no copy is kept and
                // nothing is drawn.
                m_sprites.remove(annotation.id);
                continue;
            }
            // Shapes larger than a copy is worth are drawn directly.
            if (pixels.width() > maximumSpriteSide || pixels.height() > maximumSpriteSide) {
                m_sprites.remove(annotation.id);
                // Drawn directly and clipped by the full canvas path, as there is no placed
                // rectangle to test against the corners.
                painter.setClipPath(canvas);
                draw(painter, annotation, imageRect, handles, context);
                continue;
            }
            QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter spritePainter(&image);
            // The origin moves to the copy's device-pixel corner and the scale to the pixel ratio,
            // so the drawing code keeps logical points.
            spritePainter.translate(-QPointF(pixels.topLeft()));
            spritePainter.scale(pixelRatio, pixelRatio);
            draw(spritePainter, annotation, imageRect, handles, context);
            spritePainter.end();
            image.setDevicePixelRatio(pixelRatio);
            // `drawn` keeps the full bounds relative to the start, not only the kept part, so
            // `holds` can tell when a move brings the missing part in.
            sprite = m_sprites.insert(annotation.id,
                                      Sprite{Shape{annotation, imageRect.size(), pixelRatio, context, handles}, image,
                                             QPointF(pixels.topLeft()) - anchor, drawn.translated(-start)});
        }
        // On whole device pixels, so the copy is not resampled.
        const QPoint at = (anchor + sprite->offset).toPoint();
        const QRectF placed(QPointF(at) / pixelRatio, QSizeF(sprite->image.size()) / pixelRatio);
        clipFor(placed);
        painter.drawImage(placed.topLeft(), sprite->image);
    }
    painter.restore();
    // Copies for ids not listed, and for the hidden one, are discarded.
    for (auto sprite = m_sprites.begin(); sprite != m_sprites.end();) {
        if (present.contains(sprite.key()))
            ++sprite;
        else
            sprite = m_sprites.erase(sprite);
    }
}
