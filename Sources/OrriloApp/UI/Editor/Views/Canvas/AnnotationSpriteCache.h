#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <optional>

class QPainter;

// Each annotation (or its selection marks) drawn once into a small image of its own at the
// canvas's scale and copied to where it lies at every paint: an annotation that is only moved is
// copied, not drawn again. One too large for a copy, or partly outside the canvas, is drawn
// directly.
class AnnotationSpriteCache
{
public:
    // What the copies show: the annotations themselves, or the selection marks over them.
    enum class Layer { annotations, selectionMarks };

    explicit AnnotationSpriteCache(Layer layer = Layer::annotations) : m_layer(layer) {}

    // Draws the annotations (but `hidden`) clipped to `canvas` (its shape, in logical points), the
    // image lying at `imageRect`, as the canvas draws them; selection marks show their handles on
    // the annotation `handlesFor` only.
    void paint(QPainter& painter, const QList<EditorAnnotation>& annotations, const std::optional<QUuid>& hidden,
               const QPainterPath& canvas, const QRectF& imageRect, const CanvasPaintContext& context,
               double pixelRatio, const std::optional<QUuid>& handlesFor = std::nullopt);

    // How many annotations were drawn (into a copy or directly) rather than copied (for tests).
    int drawCount() const { return m_drawCount; }

    // Whether two annotations look the same wherever they lie (same style and the same shape).
    static bool looksAlike(const EditorAnnotation& a, const EditorAnnotation& b);
    // Where an annotation, or its selection marks, may put paint, in canvas points.
    static QRectF drawnBounds(const EditorAnnotation& annotation, const QRectF& imageRect,
                              const CanvasPaintContext& context);
    // Whether the part of `area` inside the canvas's bounding rectangle stays out of its rounded
    // corners: a copy there needs only the rectangle as a clip, as a clip path is costly for every
    // pixel of the canvas.
    static bool clearOfCorners(const QRectF& area, const QRectF& bounds);
    static QRectF markBounds(const EditorAnnotation& annotation, const QRectF& imageRect,
                             const CanvasPaintContext& context, bool handles);

private:
    // What an annotation looks like, wherever it lies.
    struct Shape
    {
        EditorAnnotation annotation;
        QSizeF imageRectSize;
        double pixelRatio = 1;
        CanvasPaintContext context;
        bool handles = false;
        bool looksLike(const EditorAnnotation& other, const QSizeF& otherImageRectSize, double otherPixelRatio,
                       const CanvasPaintContext& otherContext, bool otherHandles) const;
    };
    struct Sprite
    {
        Shape shape;
        QImage image;
        // From the annotation's start point to the image's top-left corner, in device pixels.
        QPointF offset;
        // Where the shape puts paint, from its start point, in canvas points; a shape reaching
        // past the canvas is held only in part.
        QRectF drawn;
    };

    void draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect, bool handles,
              const CanvasPaintContext& context) const;

    Layer m_layer;
    QHash<QUuid, Sprite> m_sprites;
    int m_drawCount = 0;
};
