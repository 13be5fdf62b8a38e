/*
 * Keeps one image of a run of annotations and redraws it only when the run, its stage or its
 * setting changed. update asks shows whether the kept annotations, setting and stage key match the
 * run; when not, render records what it draws, copies the stage or starts a clear image (none when
 * there is nothing to draw), and paints the annotations through the shared or its own sprite
 * cache.
 */
#include "UI/Editor/Views/Canvas/CanvasStillLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Coordinates that agree this closely are the same.
constexpr double sameness = 1e-9;

// Annotations passing this count as drawn alike, so a run rebuilt with equal annotations keeps its
// image.
bool sameAnnotation(const EditorAnnotation& a, const EditorAnnotation& b)
{
    return a.id == b.id && std::abs(a.start.x() - b.start.x()) < sameness
           && std::abs(a.start.y() - b.start.y()) < sameness && AnnotationSpriteCache::looksAlike(a, b);
}

} // namespace

void CanvasStillLayer::reset()
{
    m_setting.reset();
    m_annotations.clear();
    m_stageKey = 0;
    m_image = QImage();
    m_sprites = AnnotationSpriteCache();
}

bool CanvasStillLayer::shows(const Run& run) const
{
    // A different setting or stage means redrawing; no stage counts as key 0 on both sides.
    if (m_setting != run.setting || m_stageKey != (run.stage ? run.stage->cacheKey() : 0))
        return false;
    qsizetype kept = 0;
    for (qsizetype index = run.from; index < run.to; ++index) {
        const EditorAnnotation& annotation = run.annotations->at(index);
        if (annotation.id == run.hidden)
            continue;
        // The run, but the hidden one, is walked in order against what was drawn; a mismatch or an
        // extra annotation fails.
        if (kept >= m_annotations.size() || !sameAnnotation(annotation, m_annotations[kept]))
            return false;
        ++kept;
    }
    // Fewer than were drawn fails too, as when one was removed.
    return kept == m_annotations.size();
}

bool CanvasStillLayer::update(const Run& run)
{
    if (shows(run))
        return false;
    render(run);
    return true;
}

void CanvasStillLayer::render(const Run& run)
{
    m_setting = run.setting;
    m_stageKey = run.stage ? run.stage->cacheKey() : 0;
    m_annotations.clear();
    for (qsizetype index = run.from; index < run.to; ++index) {
        if (run.annotations->at(index).id != run.hidden)
            m_annotations.append(run.annotations->at(index));
    }
    const CanvasLayerSetting& setting = run.setting;
    if (run.stage) {
        m_image = run.stage->copy();
    } else if (m_annotations.isEmpty()) {
        m_image = QImage();
        return;
    } else {
        const QSize pixels(std::max(1, int(std::ceil(setting.canvasSize.width() * setting.pixelRatio))),
                           std::max(1, int(std::ceil(setting.canvasSize.height() * setting.pixelRatio))));
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
    }
    m_image.setDevicePixelRatio(setting.pixelRatio);
    QPainter painter(&m_image);
    // A shared cache reuses sprites the canvas already drew.
    AnnotationSpriteCache& sprites = m_sharedSprites ? *m_sharedSprites : m_sprites;
    sprites.paint(painter, m_annotations, std::nullopt, run.canvas, setting.imageRect, setting.context,
                  setting.pixelRatio);
}
