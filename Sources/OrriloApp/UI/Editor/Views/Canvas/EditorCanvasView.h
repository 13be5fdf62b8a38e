#pragma once

#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"
#include "UI/Editor/Views/Canvas/CanvasStage.h"
#include "UI/Editor/Views/Canvas/CanvasStageRenderer.h"

#include "LoadedImage.h"

#include <QRectF>
#include <QWidget>
#include <optional>

class EditorState;

// The editing surface: the screenshot fitted into the space the window gives it, on the background
// stage while the background is on, zoomed and panned, with the annotations, the selection marks,
// the annotation being drawn and the pointer hints above it, and a footer line. It holds no editing
// state: it draws the editor's state, keeps the hover point and the two layout values the editor's
// event monitors read, and hands the pointer to the editor's drawing gesture.
//
// The screenshot is decoded when the editor's state changes (and only when its file changed);
// painting draws cached images only.
class EditorCanvasView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double draftOpacity = 0.82;
    static constexpr int footerPadding = 8;
    static QString footerText();

    // Where the layers lie at the canvas's current size.
    struct Geometry
    {
        QRectF backgroundRect;
        QRectF fittedImageRect;
        QRectF baseRect;
        QRectF zoomedBaseRect;
        // The image after zoom and pan: every layer above it is placed in this rectangle.
        QRectF imageRect;
    };

    explicit EditorCanvasView(EditorState& state, QWidget* parent = nullptr);

    const Geometry& canvasGeometry() const { return m_geometry; }
    const CanvasStageRenderer& stageRenderer() const { return m_stageRenderer; }
    CanvasPaintContext paintContext() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void layoutCanvas();
    Geometry layoutFor(const QSizeF& canvasSize) const;
    CanvasStage stageFor(double devicePixelRatio) const;
    void hover(const std::optional<QPointF>& location);
    void paintLayers(QPainter& painter);
    void paintFooter(QPainter& painter);

    EditorState& m_state;
    std::optional<LoadedImage> m_screenshot;
    Geometry m_geometry;
    CanvasStageRenderer m_stageRenderer;
};
