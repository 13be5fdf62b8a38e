#pragma once

#include "UI/Editor/Input/CanvasPointerInput.h"
#include "UI/Editor/Views/Canvas/AnnotationSpriteCache.h"
#include "UI/Editor/Views/Canvas/CanvasDragLayers.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"
#include "UI/Editor/Views/Canvas/CanvasStage.h"
#include "UI/Editor/Views/Canvas/CanvasStageRenderer.h"
#include "UI/Editor/Views/Canvas/CanvasStillLayer.h"

#include "OrriloPlatform/Imaging/LoadedImage.h"

#include <QRectF>
#include <QWidget>
#include <optional>

class EditorState;
class CanvasTextOverlays;

// The editing surface: the screenshot fitted into the space the window gives it, on the background
// stage while the background is on, zoomed and panned, with the annotations, the selection marks,
// the annotation being drawn and the pointer hints above it (the hint line lies below it, in the
// root view, so it never covers the picture). It holds no editing
// state: it draws the editor's state, keeps the hover point and the two layout values the editor's
// event monitors read, and hands the pointer, the hover and the touchpad pinch to the editor's
// canvas input. Widgets laid over the drawn layers (the box for typing text) are its children.
//
// The screenshot is decoded when the editor's state changes (and only when its file changed);
// painting draws cached images only.
class EditorCanvasView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double draftOpacity = 0.82;

    // Where the layers lie at the canvas's current size.
    using Geometry = CanvasGeometry;

    explicit EditorCanvasView(EditorState& state, QWidget* parent = nullptr);
    ~EditorCanvasView() override;

    const Geometry& canvasGeometry() const { return m_geometry; }
    const CanvasStageRenderer& stageRenderer() const { return m_stageRenderer; }
    const AnnotationSpriteCache& annotationSprites() const { return m_sprites; }
    const AnnotationSpriteCache& selectionSprites() const { return m_selectionSprites; }
    const CanvasDragLayers& dragLayers() const { return m_dragLayers; }
    // How often what stands still under a shape being drawn was drawn (for tests and benchmarks).
    int drawingBackdropRenderCount() const { return m_backdropRenders; }
    CanvasPaintContext paintContext() const;
    CanvasPointerInput& input() { return m_input; }
    // The box in which inline text is typed, shown over the canvas while a text session is open.
    // The inline text box and the floating text bar above the annotations.
    CanvasTextOverlays* textOverlays() const { return m_textOverlays; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Reads the screenshot anew (decoding only a changed file) and lays the canvas out again when
    // the picture changed; true then.
    bool syncScreenshot();
    void layoutCanvas();
    void placeTextBox();
    CanvasStage stageFor(double devicePixelRatio) const;
    // `pixelRatio`: device pixels per canvas point of the painter, at which `stage` was drawn.
    void paintLayers(QPainter& painter, const QImage& stage, double pixelRatio);
    // While selected annotations are dragged: the stage, the annotations and the selection marks
    // from layers drawn once; false when the drag cannot be drawn that way.
    bool paintDragLayers(QPainter& painter, const QImage& stage, const QPainterPath& roundedCanvas,
                         const CanvasPaintContext& context, double pixelRatio);
    // While a new shape is drawn: the stage and the annotations from a layer drawn once; false when
    // no shape is being drawn or the selection marks show.
    bool paintDrawingBackdrop(QPainter& painter, const QImage& stage, const QPainterPath& roundedCanvas,
                              const CanvasPaintContext& context, double pixelRatio);

    EditorState& m_state;
    CanvasPointerInput m_input;
    CanvasTextOverlays* m_textOverlays = nullptr;
    std::optional<LoadedImage> m_screenshot;
    Geometry m_geometry;
    CanvasStageRenderer m_stageRenderer;
    AnnotationSpriteCache m_sprites;
    AnnotationSpriteCache m_selectionSprites{AnnotationSpriteCache::Layer::selectionMarks};
    CanvasDragLayers m_dragLayers;
    // Copies the annotations the direct paint left in `m_sprites`.
    CanvasStillLayer m_backdrop{&m_sprites};
    int m_backdropRenders = 0;
};
