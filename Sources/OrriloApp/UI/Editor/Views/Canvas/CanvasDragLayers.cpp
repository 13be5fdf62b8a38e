/*
 * Paints a drag in three parts: a still image of the stage and the annotations behind the moving
 * run, the moving run itself, and a still image of the annotations in front of it. The moving run
 * must be one contiguous span of the list. It is split into chunks of up to 32, each drawn into
 * one image of annotations and one of selection marks. While a chunk's members keep one offset and
 * its images still cover what shows, paints only shift those images by whole device pixels. A
 * changed image rect, canvas size, pixel ratio or context discards everything.
 */
#include "UI/Editor/Views/Canvas/CanvasDragLayers.h"

#include "Editor/Geometry/CanvasLayout.h"

#include <QPainter>

#include <cmath>

namespace {

// Coordinates that agree this closely are the same (a moved copy differs by rounding only).
constexpr double sameness = 1e-9;
// How far past the canvas a moving layer is drawn, as a share of the canvas's size, so that a
// drag can bring it in without drawing it again.
constexpr double movingReach = 0.5;
// How many moving annotations share one image: few enough that drawing it again costs little when
// some of them stop at the image's edge, many enough that a paint places few images.
constexpr qsizetype chunkSize = 32;

bool near(const QPointF& a, const QPointF& b, double tolerance = sameness)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

// The chunk's image rectangle as a path, the clip shape the sprite caches take.
QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

} // namespace

void CanvasDragLayers::reset()
{
    m_setting.reset();
    m_below.reset();
    m_above.reset();
    m_chunks.clear();
    m_handlesFor.reset();
}

// Needs `m_setting` set first, as paint does before calling; only the lower layer carries the
// stage. A render is counted when the layer reports it redrew.
void CanvasDragLayers::updateStill(CanvasStillLayer& layer, qsizetype from, qsizetype to, const Scene& scene,
                                   bool withStage)
{
    CanvasStillLayer::Run run;
    run.stage = withStage ? scene.stage : nullptr;
    run.annotations = scene.annotations;
    run.from = from;
    run.to = to;
    run.hidden = scene.hidden;
    run.canvas = scene.canvas;
    run.setting = *m_setting;
    if (layer.update(run))
        ++m_stillRenders;
}

// The one canvas offset between every member now and as drawn: a member at (100,100) when drawn
// and (112,95) now gives (12,-5), which every other member must match within 1e-6. A changed image
// rect size means a new scale, so the result is none, as it is for an empty chunk.
std::optional<QPointF> CanvasDragLayers::movedBy(const Chunk& chunk, qsizetype from, const Scene& scene)
{
    const QRectF& now = scene.imageRect;
    const QRectF& then = chunk.imageRect;
    if (std::abs(now.width() - then.width()) > sameness || std::abs(now.height() - then.height()) > sameness)
        return std::nullopt;
    std::optional<QPointF> moved;
    for (qsizetype index = 0; index < chunk.drawn.size(); ++index) {
        const EditorAnnotation& annotation = scene.annotations->at(from + index);
        const EditorAnnotation& drawn = chunk.drawn[index];
        const QPointF by =
            CanvasLayout::canvasPoint(annotation.start, now) - CanvasLayout::canvasPoint(drawn.start, then);
        if (moved && !near(*moved, by, 1e-6))
            return std::nullopt;
        moved = by;
    }
    return moved;
}

// Compares against the positions recorded at the previous paint; a count that differs from the
// drawn members gives false.
bool CanvasDragLayers::movedTogether(const Chunk& chunk, qsizetype from, const Scene& scene)
{
    if (chunk.previous.size() != chunk.drawn.size())
        return false;
    std::optional<QPointF> moved;
    for (qsizetype index = 0; index < chunk.previous.size(); ++index) {
        const QPointF by = CanvasLayout::canvasPoint(scene.annotations->at(from + index).start, scene.imageRect)
                           - chunk.previous[index];
        if (moved && !near(*moved, by, 1e-6))
            return false;
        moved = by;
    }
    return true;
}

void CanvasDragLayers::renderChunk(Chunk& chunk, qsizetype from, qsizetype to, const Scene& scene)
{
    ++m_movingRenders;
    chunk.drawn = scene.annotations->mid(from, to - from);
    chunk.imageRect = scene.imageRect;
    chunk.held = true;
    QRectF content;
    // The content covers both the annotations and their marks, with handles on the `handlesFor`
    // member.
    for (const EditorAnnotation& annotation : std::as_const(chunk.drawn)) {
        content |= AnnotationSpriteCache::drawnBounds(annotation, scene.imageRect, scene.context);
        content |= AnnotationSpriteCache::markBounds(annotation, scene.imageRect, scene.context,
                                                     annotation.id == scene.handlesFor);
    }
    chunk.content = content;
    const QRectF canvas = scene.canvas.boundingRect();
    const double dx = canvas.width() * movingReach;
    const double dy = canvas.height() * movingReach;
    // Only content within half the canvas's size past each edge is drawn; for an 800 by 600 canvas
    // that is 400 and 300 points out.
    const QRectF kept = content.intersected(canvas.adjusted(-dx, -dy, dx, dy));
    const double ratio = scene.pixelRatio;
    chunk.pixels = QRectF(kept.topLeft() * ratio, kept.size() * ratio).toAlignedRect();
    // Null images, which place() skips, when nothing lies within reach.
    if (kept.isEmpty() || chunk.pixels.isEmpty()) {
        chunk.image = QImage();
        chunk.marks = QImage();
        return;
    }
    const QPointF origin = QPointF(chunk.pixels.topLeft()) / ratio;
    // The sprite caches clip to this path, the image's own rectangle, so nothing inside the image
    // is cut away.
    const QPainterPath area = rectPath(QRectF(origin, QSizeF(chunk.pixels.size()) / ratio));
    // Annotations and marks go into separate images, as the still front layer is painted between
    // them.
    for (const bool marks : {false, true}) {
        QImage image(chunk.pixels.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        painter.translate(-origin);
        if (marks)
            chunk.markSprites.paint(painter, chunk.drawn, std::nullopt, area, scene.imageRect, scene.context, ratio,
                                    scene.handlesFor);
        else
            chunk.sprites.paint(painter, chunk.drawn, std::nullopt, area, scene.imageRect, scene.context, ratio);
        painter.end();
        (marks ? chunk.marks : chunk.image) = image;
    }
}

void CanvasDragLayers::place(QPainter& painter, const QImage& image, const QPointF& at, const Scene& scene) const
{
    if (image.isNull())
        return;
    const QRectF bounds = scene.canvas.boundingRect();
    const QRectF placed(at, QSizeF(image.size()) / scene.pixelRatio);
    // Clear of the rounded corners the bounding rectangle clips alike, and cheaper than the path.
    if (AnnotationSpriteCache::clearOfCorners(placed, bounds))
        painter.setClipRect(bounds);
    else
        painter.setClipPath(scene.canvas);
    painter.drawImage(at, image);
}

bool CanvasDragLayers::paint(QPainter& painter, const Scene& scene)
{
    const QList<EditorAnnotation>& annotations = *scene.annotations;
    // The moving annotations must lie next to each other, back to front.
    qsizetype first = -1;
    qsizetype last = -1;
    // Hidden annotations are passed over; a moving one that does not directly follow the last
    // gives false.
    for (qsizetype index = 0; index < annotations.size(); ++index) {
        if (annotations[index].id == scene.hidden)
            continue;
        if (scene.moving->contains(annotations[index].id)) {
            if (first < 0)
                first = index;
            else if (last != index - 1)
                return false;
            last = index;
        }
    }
    // With no moving annotation, no stage image, or a stage at another pixel ratio, the result is
    // false and nothing is painted.
    if (first < 0 || scene.stage->isNull() || scene.stage->devicePixelRatio() != scene.pixelRatio)
        return false;
    for (qsizetype index = first; index <= last; ++index) {
        if (annotations[index].id == scene.hidden)
            return false;
    }

    const CanvasLayerSetting setting{scene.imageRect, scene.canvas.boundingRect().size(), scene.pixelRatio,
                                     scene.context};
    if (m_setting != setting) {
        reset();
        m_setting = setting;
    }
    // The lower still layer takes the stage and everything before the run, the upper one
    // everything after it.
    updateStill(m_below, 0, first, scene, true);
    updateStill(m_above, last + 1, annotations.size(), scene, false);

    const double ratio = scene.pixelRatio;
    // Rounds an offset to whole device pixels: at ratio 2, (3.3, 1.2) becomes (7, 2) pixels, that
    // is (3.5, 1) points.
    const auto shift = [&](const QPointF& by) { return QPointF((by * ratio).toPoint()) / ratio; };
    const qsizetype count = last + 1 - first;
    // Ceiling division: 70 moving annotations give 3 chunks, of 32, 32 and 6.
    const size_t chunkCount = size_t((count + chunkSize - 1) / chunkSize);
    if (m_chunks.size() != chunkCount || m_handlesFor != scene.handlesFor) {
        m_chunks.clear();
        m_chunks.resize(chunkCount);
        m_handlesFor = scene.handlesFor;
    }
    // Where each chunk's images go, or none while it is drawn as single copies.
    std::vector<std::optional<QPointF>> placed(chunkCount);
    const QRectF canvas = scene.canvas.boundingRect();
    for (size_t index = 0; index < chunkCount; ++index) {
        Chunk& chunk = m_chunks[index];
        const qsizetype from = first + qsizetype(index) * chunkSize;
        const qsizetype to = std::min(from + chunkSize, last + 1);
        // Same ids in the same order with the same look, positions aside.
        bool same = chunk.drawn.size() == to - from;
        for (qsizetype member = 0; same && member < chunk.drawn.size(); ++member) {
            const EditorAnnotation& annotation = annotations[from + member];
            same = annotation.id == chunk.drawn[member].id
                   && AnnotationSpriteCache::looksAlike(annotation, chunk.drawn[member]);
        }
        std::optional<QPointF> moved = same && chunk.held ? movedBy(chunk, from, scene) : std::nullopt;
        if (moved) {
            // The part of the moved content inside the canvas must lie in what the images hold.
            const QRectF needed = chunk.content.translated(*moved).intersected(canvas);
            // The images, shifted as they will be placed, must cover the moved content inside the
            // canvas, with half a point allowed for rounding.
            const QRectF held = QRectF(QPointF(chunk.pixels.topLeft()) / ratio, QSizeF(chunk.pixels.size()) / ratio)
                                    .translated(shift(*moved));
            if (!needed.isEmpty() && !held.adjusted(-0.5, -0.5, 0.5, 0.5).contains(needed))
                moved.reset();
        }
        // A chunk is drawn again when its members changed, or when they still move as one but the
        // images no longer fit. Members moving apart leave the chunk unheld, drawn member by
        // member.
        if (!moved && (!same || movedTogether(chunk, from, scene))) {
            renderChunk(chunk, from, to, scene);
            moved = QPointF(0, 0);
        } else if (!moved) {
            chunk.held = false;
        }
        if (moved)
            placed[index] = QPointF(chunk.pixels.topLeft()) / ratio + shift(*moved);
        // Recorded at every paint, so movedTogether compares against the last paint, not the last
        // render.
        chunk.previous.resize(to - from);
        for (qsizetype member = 0; member < to - from; ++member)
            chunk.previous[member] = CanvasLayout::canvasPoint(annotations[from + member].start, scene.imageRect);
    }

    painter.save();
    // Order: lower layer, chunk annotations, upper layer, then chunk marks, so marks stay over
    // every annotation.
    painter.drawImage(QPointF(0, 0), m_below.image());
    const auto drawChunks = [&](bool marks) {
        for (size_t index = 0; index < chunkCount; ++index) {
            Chunk& chunk = m_chunks[index];
            if (placed[index]) {
                place(painter, marks ? chunk.marks : chunk.image, *placed[index], scene);
                continue;
            }
            const qsizetype from = first + qsizetype(index) * chunkSize;
            // An unplaced chunk is one whose members still look as drawn, so the drawn count
            // matches its span.
            const QList<EditorAnnotation> members = annotations.mid(from, chunk.drawn.size());
            if (marks)
                chunk.markSprites.paint(painter, members, std::nullopt, scene.canvas, scene.imageRect, scene.context,
                                        ratio, scene.handlesFor);
            else
                chunk.sprites.paint(painter, members, std::nullopt, scene.canvas, scene.imageRect, scene.context,
                                    ratio);
        }
        painter.setClipping(false);
    };
    drawChunks(false);
    if (!m_above.image().isNull())
        painter.drawImage(QPointF(0, 0), m_above.image());
    drawChunks(true);
    painter.restore();
    return true;
}
