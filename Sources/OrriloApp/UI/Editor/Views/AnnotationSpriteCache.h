#pragma once

#include "UI/Editor/Model/EditorAnnotation.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <optional>

class QPainter;

// Each annotation drawn once into a small image of its own at the canvas's scale and copied to
// where it lies at every paint: an annotation that is only moved is copied, not drawn again. An
// annotation too large for a copy, or partly outside the canvas, is drawn directly.
class AnnotationSpriteCache
{
public:
    // Draws the annotations (but `hidden`) over `canvas` (logical points), the image lying at
    // `imageRect` and measuring `imageSize` points.
    void paint(QPainter& painter, const QList<EditorAnnotation>& annotations, const std::optional<QUuid>& hidden,
               const QRectF& canvas, const QRectF& imageRect, const QSizeF& imageSize,
               const EditorTextStyle& draftStyle, double pixelRatio);

    // Draws one annotation directly.
    static void draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect,
                     const QSizeF& imageSize, const EditorTextStyle& draftStyle);

private:
    // What an annotation looks like, wherever it lies.
    struct Shape
    {
        EditorAnnotation annotation;
        QSizeF scale;
        double pixelRatio = 1;
        EditorTextStyle draftStyle;
        bool looksLike(const Shape& other) const;
    };
    struct Sprite
    {
        Shape shape;
        QImage image;
        // From the annotation's start point to the image's top-left corner, in device pixels.
        QPointF offset;
    };

    static QRectF drawnBounds(const EditorAnnotation& annotation, const QRectF& imageRect, const QSizeF& imageSize,
                              const EditorTextStyle& draftStyle);

    QHash<QUuid, Sprite> m_sprites;
};
