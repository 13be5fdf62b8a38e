#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Views/Canvas/AnnotationSpriteCache.h"
#include "UI/Editor/Views/Canvas/CanvasLayerSetting.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QUuid>
#include <optional>

// A run of annotations that stands still while something else moves over or under it, drawn once
// into an image of the canvas's size at the device's resolution (over the canvas stage, or over
// nothing) that a paint only copies. It is drawn again only when what it shows changed: an
// annotation of the run, the stage, or the setting (zoom, pan, canvas size, scale, paint context).
class CanvasStillLayer
{
public:
    struct Run
    {
        // Drawn beneath the annotations, at `setting`'s scale; none for a clear layer.
        const QImage* stage = nullptr;
        // The run is [from, to) of these, back to front, but `hidden`.
        const QList<EditorAnnotation>* annotations = nullptr;
        qsizetype from = 0;
        qsizetype to = 0;
        std::optional<QUuid> hidden;
        // The canvas's shape, in canvas points, to which the annotations are clipped.
        QPainterPath canvas;
        CanvasLayerSetting setting;
    };

    // Draws with a cache of copies of its own, or with `sprites` (not owned), which may be the one
    // the canvas draws the same annotations with directly: their copies are then not drawn again.
    explicit CanvasStillLayer(AnnotationSpriteCache* sprites = nullptr) : m_sharedSprites(sprites) {}

    // Draws the layer again when it does not show `run`; true when it did.
    bool update(const Run& run);
    // The layer (device pixel ratio set); null for a clear layer without annotations.
    const QImage& image() const { return m_image; }
    // Lets go of the image.
    void reset();

private:
    bool shows(const Run& run) const;
    void render(const Run& run);

    AnnotationSpriteCache* m_sharedSprites = nullptr;
    AnnotationSpriteCache m_sprites;
    std::optional<CanvasLayerSetting> m_setting;
    // The annotations drawn, but the hidden one, and the stage's cache key (0 for a clear layer).
    QList<EditorAnnotation> m_annotations;
    qint64 m_stageKey = 0;
    QImage m_image;
};
