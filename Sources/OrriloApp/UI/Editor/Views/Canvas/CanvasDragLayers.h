#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Views/Canvas/AnnotationSpriteCache.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"
#include "UI/Editor/Views/Canvas/CanvasStillLayer.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include <optional>
#include <vector>

class QPainter;

// The canvas while selected annotations are dragged. What stands still is drawn once into two
// images at the device's resolution (the stage with the annotations beneath the moving ones, and
// the annotations above them); the moving annotations and their selection marks are drawn once
// into images of their own that a paint only shifts by how far they moved. A layer reaching past
// the canvas is clipped where it is shown, not drawn again. A layer is drawn anew only when what it
// shows changed: a still annotation, the zoom or pan, the stage, the scale, or a moving annotation
// that changed other than by moving with the others.
class CanvasDragLayers
{
public:
    struct Scene
    {
        const QImage* stage = nullptr;
        // All annotations, back to front; the one open in the text editor is left out.
        const QList<EditorAnnotation>* annotations = nullptr;
        std::optional<QUuid> hidden;
        const QSet<QUuid>* moving = nullptr;
        std::optional<QUuid> handlesFor;
        QPainterPath canvas;
        QRectF imageRect;
        CanvasPaintContext context;
        double pixelRatio = 1;
    };

    // Paints the stage, the annotations and the moving ones' selection marks; false (painting
    // nothing) when a still annotation lies between two moving ones.
    bool paint(QPainter& painter, const Scene& scene);
    // Lets go of the images once the drag ended.
    void reset();

    // How often the still layers and the moving layers were drawn (for tests and benchmarks).
    int stillRenderCount() const { return m_stillRenders; }
    int movingRenderCount() const { return m_movingRenders; }

private:
    // A run of moving annotations, back to front, drawn into one image and one of its marks while
    // they move together; drawn as single copies while some of them stay behind (held at the
    // image's edge) and the others move on.
    struct Chunk
    {
        QList<EditorAnnotation> drawn;
        QRectF imageRect;
        // What the annotations and their marks cover, in canvas points, and the part of it the
        // images hold, in device pixels.
        QRectF content;
        QRect pixels;
        QImage image;
        QImage marks;
        bool held = false;
        // Where each one started at the last paint, in canvas points.
        QList<QPointF> previous;
        AnnotationSpriteCache sprites;
        AnnotationSpriteCache markSprites{AnnotationSpriteCache::Layer::selectionMarks};
    };
    void updateStill(CanvasStillLayer& layer, qsizetype from, qsizetype to, const Scene& scene, bool withStage);
    // How far the chunk's annotations moved together since it was drawn; none when they did not.
    static std::optional<QPointF> movedBy(const Chunk& chunk, qsizetype from, const Scene& scene);
    // Whether they moved together since the last paint.
    static bool movedTogether(const Chunk& chunk, qsizetype from, const Scene& scene);
    void renderChunk(Chunk& chunk, qsizetype from, qsizetype to, const Scene& scene);
    void place(QPainter& painter, const QImage& image, const QPointF& at, const Scene& scene) const;

    std::optional<CanvasLayerSetting> m_setting;
    CanvasStillLayer m_below;
    CanvasStillLayer m_above;
    std::vector<Chunk> m_chunks;
    std::optional<QUuid> m_handlesFor;
    int m_stillRenders = 0;
    int m_movingRenders = 0;
};
