#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include "UI/Common/ContinuousRoundedRect.h"
#include "UI/Editor/Geometry/CanvasLayout.h"
#include "UI/Editor/Geometry/RectGeometry.h"
#include "UI/Editor/State/EditorState.h"
#include "UI/Editor/Views/Canvas/CanvasAnnotationPainter.h"
#include "UI/Editor/Views/Canvas/PlacementHintPainter.h"
#include "UI/Editor/Views/Canvas/SelectionOverlayPainter.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double zoomOffsetThreshold = 1.0001;

} // namespace

QString EditorCanvasView::footerText()
{
    return QStringLiteral("Draw on image \u2022 Download saves to Downloads \u2022 Share exports edited result");
}

EditorCanvasView::EditorCanvasView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("EditorCanvasView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_state, &EditorState::changed, this, &EditorCanvasView::refresh);
    refresh();
}

void EditorCanvasView::refresh()
{
    // Decodes only when the file changed since the editor last read it.
    m_screenshot = m_state.screenshotImage();
    layoutCanvas();
    update();
}

EditorCanvasView::Geometry EditorCanvasView::layoutFor(const QSizeF& canvasSize) const
{
    // An unreadable file lays out as a 1 x 1 point image: the largest centred square.
    const QSizeF imageSize = m_screenshot ? m_screenshot->pointSize : QSizeF(1, 1);
    const PreviewLayoutRects layout = m_state.previewLayoutRects(imageSize, QRectF(QPointF(0, 0), canvasSize));
    Geometry geometry;
    geometry.backgroundRect = layout.backgroundRect;
    geometry.fittedImageRect = layout.imageRect;
    geometry.baseRect = m_state.backgroundEnabled() ? layout.backgroundRect : layout.imageRect;

    const double zoom = std::clamp(m_state.canvasZoom(), EditorState::minCanvasZoom, EditorState::maxCanvasZoom);
    const QRectF base = geometry.baseRect;
    QSizeF offset(0, 0);
    if (zoom > zoomOffsetThreshold) {
        const double halfWidth = std::max(base.width() * zoom - base.width(), 0.0) / 2;
        const double halfHeight = std::max(base.height() * zoom - base.height(), 0.0) / 2;
        offset = QSizeF(std::clamp(m_state.canvasZoomOffset().width(), -halfWidth, halfWidth),
                        std::clamp(m_state.canvasZoomOffset().height(), -halfHeight, halfHeight));
    }
    geometry.zoomedBaseRect = QRectF(base.center().x() - zoom * base.width() / 2 + offset.width(),
                                     base.center().y() - zoom * base.height() / 2 + offset.height(),
                                     zoom * base.width(), zoom * base.height());
    geometry.imageRect = m_state.backgroundEnabled()
                             ? EditorState::mappedRect(layout.imageRect, layout.backgroundRect, geometry.zoomedBaseRect)
                             : geometry.zoomedBaseRect;
    return geometry;
}

void EditorCanvasView::layoutCanvas()
{
    m_geometry = layoutFor(QSizeF(size()));
    // The editor's panning and its monitors' drags read these; each is written only when it changed.
    m_state.setCanvasPanBaseSize(m_geometry.baseRect.size());
    m_state.setLatestCanvasImageRect(m_geometry.imageRect);
}

void EditorCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCanvas();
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
    QPainter painter(this);
    const double dpr = painter.device()->devicePixelRatioF();
    painter.drawImage(QPointF(0, 0), m_stageRenderer.image(stageFor(dpr)));
    painter.setClipPath(ContinuousRoundedRect::path(QRectF(rect()), CanvasStageRenderer::canvasCornerRadius));
    paintLayers(painter);
    paintFooter(painter);
}

void EditorCanvasView::paintLayers(QPainter& painter)
{
    const QRectF imageRect = m_geometry.imageRect;
    const CanvasPaintContext context = paintContext();
    const std::optional<EditorTool> tool = m_state.tool();

    // Annotations, back to front; the text open in the inline editor is the editor's to show.
    const std::optional<QUuid> editing = m_state.inlineTextAnchor() ? m_state.editingTextAnnotationID() : std::nullopt;
    for (const EditorAnnotation& annotation : m_state.annotations())
        if (annotation.id != editing)
            CanvasAnnotationPainter::draw(painter, annotation, imageRect, context);

    // Selection marks, in selection mode only; handles only for a single primary selection.
    if (!tool) {
        const QSet<QUuid>& selected = m_state.selectedAnnotationIDs();
        for (const EditorAnnotation& annotation : m_state.annotations()) {
            if (!selected.contains(annotation.id))
                continue;
            const bool handles = selected.size() == 1 && m_state.selectedAnnotationID() == annotation.id;
            SelectionOverlayPainter::draw(painter, annotation, imageRect, handles, context);
        }
    }

    if (const std::optional<EditorAnnotation>& draft = m_state.draftAnnotation()) {
        painter.save();
        painter.setOpacity(draftOpacity);
        CanvasAnnotationPainter::draw(painter, *draft, imageRect, context);
        painter.restore();
    }

    const std::optional<QPointF> hoverPoint = m_state.hoverPointInCanvas();
    if (!hoverPoint)
        return;
    const QSizeF canvasSize = QSizeF(size());
    if (tool == EditorTool::text && !m_state.inlineTextAnchor())
        PlacementHintPainter::drawTextHint(painter, *hoverPoint, canvasSize, EditorViewColors::primary(palette()));
    if ((tool == EditorTool::rectangle || tool == EditorTool::ellipse) && !m_state.draftAnnotation())
        PlacementHintPainter::drawShapeBadge(painter, *tool, *hoverPoint, canvasSize, context.accent);
}

void EditorCanvasView::paintFooter(QPainter& painter)
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(EditorViewColors::secondary(palette()));
    const QRectF area = QRectF(rect()).adjusted(footerPadding, footerPadding, -footerPadding, -footerPadding);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, footerText());
}

void EditorCanvasView::hover(const std::optional<QPointF>& location)
{
    if (!location) {
        m_state.setHoverPointInCanvas(std::nullopt);
        m_state.setHoverPointInImageNormalized(std::nullopt);
        emit m_state.cursorRequested(Qt::ArrowCursor);
        return;
    }
    const QRectF imageRect = m_geometry.imageRect;
    m_state.setHoverPointInCanvas(location);
    m_state.setHoverPointInImageNormalized(
        RectGeometry::hasArea(imageRect) ? CanvasLayout::normalizedPoint(*location, imageRect) : QPointF(0, 0));
    if (m_state.tool() == EditorTool::text && !m_state.inlineTextAnchor())
        emit m_state.cursorRequested(Qt::CrossCursor);
}

void EditorCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position());
    QWidget::mouseMoveEvent(event);
}

void EditorCanvasView::leaveEvent(QEvent* event)
{
    hover(std::nullopt);
    QWidget::leaveEvent(event);
}
