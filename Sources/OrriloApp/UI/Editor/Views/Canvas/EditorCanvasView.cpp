#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Rendering/AnnotationPainter.h"
#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Editor/Views/Canvas/PlacementHintPainter.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/TextEditing/CanvasTextOverlays.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTransform>

EditorCanvasView::EditorCanvasView(EditorState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_input(state), m_textOverlays(new CanvasTextOverlays(state, this))
{
    setObjectName(QStringLiteral("EditorCanvasView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // The screenshot being edited, drawn on; named after its file, also once renamed.
    AccessibleControl::attach(this, QAccessible::Canvas);
    const auto name = [this] { AccessibleControl::of(this)->setName(QFileInfo(m_state.fileURL()).fileName()); };
    name();
    connect(&m_state.document(), &EditorStatePart::changed, this, name);
    // The canvas draws the document, the pointer's work and the zoom. Typing and style changes
    // move or restyle the text box over it, which draws itself.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.document()), static_cast<EditorStatePart*>(&m_state.interaction()),
          static_cast<EditorStatePart*>(&m_state.viewport())})
        connect(part, &EditorStatePart::changed, this, &EditorCanvasView::refresh);
    // An open box hides the annotation it edits and the text placement hint.
    connect(&m_state.inlineTextSession(), &EditorInlineTextSession::openingChanged, this, &EditorCanvasView::refresh);
    connect(&m_state.inlineTextSession(), &EditorStatePart::changed, this, &EditorCanvasView::placeTextBox);
    connect(&m_state.toolStyle(), &EditorStatePart::changed, this, &EditorCanvasView::placeTextBox);
    refresh();
}

EditorCanvasView::~EditorCanvasView() = default;

void EditorCanvasView::refresh()
{
    // Decodes only when the file changed since the editor last read it.
    m_screenshot = m_state.screenshotImage();
    layoutCanvas();
    placeTextBox();
    update();
}

bool EditorCanvasView::syncScreenshot()
{
    std::optional<LoadedImage> current = m_state.screenshotImage();
    const bool same = current.has_value() == m_screenshot.has_value()
                      && (!current || current->image.cacheKey() == m_screenshot->image.cacheKey());
    if (same)
        return false;
    m_screenshot = std::move(current);
    layoutCanvas();
    placeTextBox();
    return true;
}

void EditorCanvasView::layoutCanvas()
{
    // Also keeps the two values that the editor's panning and its monitors' drags read.
    m_geometry = m_input.layout(QSizeF(size()));
}

void EditorCanvasView::placeTextBox() { m_textOverlays->sync(m_geometry.imageRect, QSizeF(size())); }

void EditorCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCanvas();
    placeTextBox();
}

void EditorCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutCanvas();
}

void EditorCanvasView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

CanvasPaintContext EditorCanvasView::paintContext() const
{
    CanvasPaintContext context;
    if (m_screenshot)
        context.imageSize = m_screenshot->pointSize;
    context.draftTextStyle = m_state.inlineTextDraftStyle();
    context.accent = EditorViewColors::accent(palette());
    return context;
}

CanvasStage EditorCanvasView::stageFor(double devicePixelRatio) const
{
    CanvasStage stage;
    stage.canvasSize = QSizeF(size());
    stage.devicePixelRatio = devicePixelRatio;
    stage.stageRect = m_geometry.zoomedBaseRect;
    stage.imageRect = m_geometry.imageRect;
    stage.backgroundEnabled = m_state.backgroundEnabled();
    stage.backgroundPresetID = m_state.selectedBackgroundPreset().id;
    stage.washEnabled = m_state.implicitBackgroundEnabled();
    stage.washAmount = m_state.implicitBackgroundAmount();
    stage.cornerRadius = m_state.backgroundEnabled() ? m_state.contentCornerRadius() : 0;
    stage.shadow.opacity = m_state.effectiveContentShadowOpacity();
    stage.shadow.radius = m_state.effectiveContentShadowRadius();
    stage.shadow.yOffset = m_state.effectiveContentShadowYOffset();
    if (m_screenshot)
        stage.image = m_screenshot->image;
    return stage;
}

void EditorCanvasView::paintEvent(QPaintEvent*)
{
    // Every redraw reads the file: a screenshot that went away and came back shows again at once.
    syncScreenshot();
    QPainter painter(this);
    // Everything is drawn at the scale the painter really draws at: the screen's, or that of an
    // image the window is rendered into (whose painter scales a device of one pixel per point).
    const QTransform toDevice = painter.deviceTransform();
    const double pixelRatio =
        toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() && toDevice.m11() > 0
            ? toDevice.m11()
            : painter.device()->devicePixelRatioF();
    paintLayers(painter, m_stageRenderer.image(stageFor(pixelRatio)), pixelRatio);
}

bool EditorCanvasView::paintDragLayers(QPainter& painter, const QImage& stage, const QPainterPath& roundedCanvas,
                                       const CanvasPaintContext& context, double pixelRatio)
{
    const QSet<QUuid>& selected = m_state.selectedAnnotationIDs();
    if (m_state.tool() || !m_input.isDragging() || selected.isEmpty()) {
        m_dragLayers.reset();
        return false;
    }
    CanvasDragLayers::Scene scene;
    scene.stage = &stage;
    scene.annotations = &m_state.annotations();
    scene.hidden = m_state.inlineTextAnchor() ? m_state.editingTextAnnotationID() : std::nullopt;
    scene.moving = &selected;
    scene.handlesFor = selected.size() == 1 ? m_state.selectedAnnotationID() : std::nullopt;
    scene.canvas = roundedCanvas;
    scene.imageRect = m_geometry.imageRect;
    scene.context = context;
    scene.pixelRatio = pixelRatio;
    return m_dragLayers.paint(painter, scene);
}

bool EditorCanvasView::paintDrawingBackdrop(QPainter& painter, const QImage& stage, const QPainterPath& roundedCanvas,
                                            const CanvasPaintContext& context, double pixelRatio)
{
    // Selection marks show only without a tool; a draft without one is drawn directly.
    if (!m_state.tool() || !m_state.draftAnnotation() || !m_input.isDragging() || stage.isNull()
        || stage.devicePixelRatio() != pixelRatio) {
        m_backdrop.reset();
        return false;
    }
    CanvasStillLayer::Run run;
    run.stage = &stage;
    run.annotations = &m_state.annotations();
    run.from = 0;
    run.to = run.annotations->size();
    run.hidden = m_state.inlineTextAnchor() ? m_state.editingTextAnnotationID() : std::nullopt;
    run.canvas = roundedCanvas;
    run.setting = CanvasLayerSetting{m_geometry.imageRect, QSizeF(size()), pixelRatio, context};
    if (m_backdrop.update(run))
        ++m_backdropRenders;
    painter.drawImage(QPointF(0, 0), m_backdrop.image());
    return true;
}

void EditorCanvasView::paintLayers(QPainter& painter, const QImage& stage, double pixelRatio)
{
    const QRectF imageRect = m_geometry.imageRect;
    const CanvasPaintContext context = paintContext();
    const std::optional<EditorTool> tool = m_state.tool();

    // Everything stays inside the canvas's rounded corners; the sprites clip to them only where
    // they reach into one, as a clip path is costly for every pixel it covers.
    const QPainterPath roundedCanvas =
        ContinuousRoundedRect::path(QRectF(rect()), CanvasStageRenderer::canvasCornerRadius);
    if (!paintDragLayers(painter, stage, roundedCanvas, context, pixelRatio)
        && !paintDrawingBackdrop(painter, stage, roundedCanvas, context, pixelRatio)) {
        painter.drawImage(QPointF(0, 0), stage);
        // Annotations, back to front; the text open in the inline editor is the editor's to show.
        const std::optional<QUuid> editing =
            m_state.inlineTextAnchor() ? m_state.editingTextAnnotationID() : std::nullopt;
        m_sprites.paint(painter, m_state.annotations(), editing, roundedCanvas, imageRect, context, pixelRatio);

        // Selection marks, in selection mode only; handles only for a single primary selection.
        QList<EditorAnnotation> selected;
        if (!tool) {
            const QSet<QUuid>& ids = m_state.selectedAnnotationIDs();
            for (const EditorAnnotation& annotation : m_state.annotations()) {
                if (ids.contains(annotation.id))
                    selected.append(annotation);
            }
        }
        const std::optional<QUuid> handlesFor =
            m_state.selectedAnnotationIDs().size() == 1 ? m_state.selectedAnnotationID() : std::nullopt;
        m_selectionSprites.paint(painter, selected, std::nullopt, roundedCanvas, imageRect, context, pixelRatio,
                                 handlesFor);
    }
    if (const std::optional<EditorAnnotation>& draft = m_state.draftAnnotation()) {
        painter.save();
        // As the sprites are: the canvas's shape as a clip only where the draft reaches a corner.
        const QRectF bounds = QRectF(rect());
        if (AnnotationSpriteCache::clearOfCorners(AnnotationSpriteCache::drawnBounds(*draft, imageRect, context),
                                                  bounds))
            painter.setClipRect(bounds);
        else
            painter.setClipPath(roundedCanvas);
        painter.setOpacity(draftOpacity);
        AnnotationPainter::draw(painter, *draft, context.target(imageRect));
        painter.restore();
    }

    const std::optional<QPointF> hoverPoint = m_state.hoverPointInCanvas();
    if (!hoverPoint)
        return;
    painter.setClipPath(roundedCanvas);
    const QSizeF canvasSize = QSizeF(size());
    if (tool == EditorTool::text && !m_state.inlineTextAnchor())
        PlacementHintPainter::drawTextHint(painter, *hoverPoint, canvasSize, EditorViewColors::primary(palette()));
    if ((tool == EditorTool::rectangle || tool == EditorTool::ellipse) && !m_state.draftAnnotation())
        PlacementHintPainter::drawShapeBadge(painter, *tool, *hoverPoint, canvasSize, context.accent);
}

void EditorCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    layoutCanvas();
    m_input.press(event->position());
    // A drag of the selection draws its layers now, before the first movement.
    if (!m_state.tool() && m_input.isDragging() && !m_state.selectedAnnotationIDs().isEmpty())
        update();
    event->accept();
}

void EditorCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    m_input.move(event->position());
    event->accept();
}

void EditorCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_input.release(event->position());
    event->accept();
}

void EditorCanvasView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A drag keeps its hover point until it ends, wherever the pointer goes.
    if (!m_input.isDragging())
        m_input.hover(std::nullopt);
}

void EditorCanvasView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_input.cancel();
}

bool EditorCanvasView::event(QEvent* event)
{
    // A window that loses the focus mid-drag may never see the release.
    if (event->type() == QEvent::WindowDeactivate)
        m_input.cancel();
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        m_input.pinchBegan();
        break;
    case Qt::ZoomNativeGesture:
        m_input.pinchChanged(gesture->value());
        break;
    case Qt::EndNativeGesture:
        m_input.pinchEnded();
        break;
    default:
        return QWidget::event(event);
    }
    event->accept();
    return true;
}
