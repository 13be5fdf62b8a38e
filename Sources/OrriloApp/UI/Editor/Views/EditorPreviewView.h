#pragma once

#include "UI/Editor/Input/CanvasPointerInput.h"
#include "UI/Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Model/EditorTextStyle.h"
#include "UI/Editor/Views/AnnotationSpriteCache.h"

#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>

class EditorState;
class InlineTextBox;

// The editor window's canvas until its real canvas and toolbar are in place: the screenshot laid out
// as the canvas lays it out (background stage, zoom and pan), the annotations over it, the shape
// being drawn, the selection with its handles and a plain box for typing text. The pointer, the
// hover and the touchpad pinch go to the editor's canvas input.
class EditorPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit EditorPreviewView(EditorState& state, QWidget* parent = nullptr);
    ~EditorPreviewView() override;

    CanvasPointerInput& input() { return m_input; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct BackdropKey
    {
        QString fileURL;
        int revision = 0;
        bool backgroundEnabled = false;
        double canvasPadding = 0;
        int presetID = 0;
        bool implicitBackgroundEnabled = false;
        double implicitBackgroundAmount = 0;
        double cornerRadius = 0;
        double shadowAmount = 0;
        bool operator==(const BackdropKey&) const = default;
    };

    // What the layer of annotations was drawn from; it is drawn again only when this changes.
    struct LayerKey
    {
        QList<EditorAnnotation> annotations;
        QRectF imageRect;
        std::optional<QUuid> hidden;
        EditorTextStyle draftStyle;
        QSize pixels;
        bool matches(const LayerKey& other) const;
    };

    void refresh();
    BackdropKey backdropKey();
    const QImage& scaledBackdrop(const QSize& pixels);
    const QImage& annotationLayer(const QRectF& imageRect);
    void paintSelection(QPainter& painter, const QRectF& imageRect);
    void placeTextBox(const QRectF& imageRect);

    EditorState& m_state;
    CanvasPointerInput m_input;
    InlineTextBox* m_textBox = nullptr;
    std::optional<BackdropKey> m_backdropKey;
    std::optional<QImage> m_backdrop;
    QImage m_scaledBackdrop;
    QSize m_scaledBackdropSize;
    std::optional<LayerKey> m_layerKey;
    QImage m_layer;
    AnnotationSpriteCache m_sprites;
};
