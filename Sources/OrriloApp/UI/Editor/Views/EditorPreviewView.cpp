#include "UI/Editor/Views/EditorPreviewView.h"

#include "UI/Editor/Geometry/AnnotationGeometry.h"
#include "UI/Editor/Geometry/CanvasLayout.h"
#include "UI/Editor/Interaction/InlineTextEditing.h"
#include "UI/Editor/Model/EditorColors.h"
#include "UI/Editor/Rendering/AnnotationPainter.h"
#include "UI/Editor/State/EditorState.h"
#include "UI/Editor/Views/InlineTextBox.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double canvasCornerRadius = 12;
constexpr double draftOpacity = 0.82;
constexpr double handleSize = 9;

QColor selectionColor() { return EditorColors::systemBlue(); }

} // namespace

EditorPreviewView::EditorPreviewView(EditorState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_input(state), m_textBox(new InlineTextBox(state, this))
{
    setObjectName(QStringLiteral("EditorCanvas"));
    setAutoFillBackground(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    connect(&m_state, &EditorState::changed, this, &EditorPreviewView::refresh);
    refresh();
}

EditorPreviewView::~EditorPreviewView() = default;

EditorPreviewView::BackdropKey EditorPreviewView::backdropKey()
{
    return {m_state.fileURL(),
            m_state.screenshotRevision(),
            m_state.backgroundEnabled(),
            m_state.canvasPadding(),
            m_state.selectedBackgroundPresetID(),
            m_state.implicitBackgroundEnabled(),
            m_state.implicitBackgroundAmount(),
            m_state.contentCornerRadius(),
            m_state.contentShadowAmount()};
}

void EditorPreviewView::refresh()
{
    const BackdropKey key = backdropKey();
    if (m_backdropKey != key) {
        // The composition under the annotations changes only with the file and the background.
        m_backdropKey = key;
        m_backdrop = m_state.renderedBackdrop();
        m_scaledBackdrop = QImage();
        m_scaledBackdropSize = QSize();
    }
    const CanvasGeometry geometry = m_input.layout(size());
    placeTextBox(geometry.imageRect);
    update();
}

const QImage& EditorPreviewView::scaledBackdrop(const QSizeF& target)
{
    const QSize pixels = (target * devicePixelRatioF()).toSize().boundedTo(m_backdrop->size());
    if (m_scaledBackdropSize != pixels) {
        // Scaled once per size, not at every paint.
        m_scaledBackdropSize = pixels;
        m_scaledBackdrop =
            pixels.isEmpty() ? QImage() : m_backdrop->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_scaledBackdrop;
}

void EditorPreviewView::placeTextBox(const QRectF& imageRect)
{
    const std::optional<QPointF> anchor = m_state.inlineTextAnchor();
    if (!anchor) {
        m_textBox->hide();
        return;
    }
    const QRectF frame = m_state.inlineText().inlineTextEditorFrame(*anchor, imageRect, size());
    QFont font = EditorState::font(m_state.previewScaledTextStyle(m_state.inlineTextDraftStyle(), imageRect));
    // Text sizes are points of 1/72 inch drawn as one logical pixel each.
    font.setPointSizeF(font.pointSizeF() * 72.0 / logicalDpiY());
    m_textBox->present(frame, font, m_state.selectedColor());
}

void EditorPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const CanvasGeometry geometry = m_input.layout(size());
    QPainterPath canvas;
    canvas.addRoundedRect(rect(), canvasCornerRadius, canvasCornerRadius);
    painter.setClipPath(canvas);
    painter.fillPath(canvas, QColor(0, 0, 0, 20));
    if (!m_backdrop) {
        QColor text = palette().color(QPalette::WindowText);
        text.setAlphaF(0.55f);
        painter.setPen(text);
        painter.drawText(rect(), Qt::AlignCenter, tr("This image can’t be shown."));
        return;
    }
    const QRectF target = m_state.backgroundEnabled() ? geometry.zoomedBaseRect : geometry.imageRect;
    painter.drawImage(target, scaledBackdrop(target.size()));
    paintAnnotations(painter, geometry.imageRect);
    if (!m_state.tool())
        paintSelection(painter, geometry.imageRect);
}

void EditorPreviewView::paintAnnotations(QPainter& painter, const QRectF& imageRect)
{
    const std::optional<QSizeF> imageSize = m_state.imagePointSize();
    if (!imageSize || imageSize->isEmpty() || imageRect.isEmpty())
        return;
    const EditorTextStyle draftStyle = m_state.inlineTextDraftStyle();
    // A text annotation open in the text box is drawn by the box.
    const std::optional<QUuid> hidden = m_state.inlineTextAnchor() ? m_state.editingTextAnnotationID() : std::nullopt;
    painter.save();
    painter.translate(imageRect.topLeft());
    painter.scale(imageRect.width() / imageSize->width(), imageRect.height() / imageSize->height());
    for (const EditorAnnotation& annotation : m_state.annotations()) {
        if (annotation.id != hidden)
            AnnotationPainter::draw(painter, annotation, *imageSize, QPointF(), draftStyle);
    }
    painter.restore();

    const std::optional<EditorAnnotation>& draft = m_state.draftAnnotation();
    if (!draft)
        return;
    painter.save();
    painter.setOpacity(draftOpacity);
    if (draft->tool == EditorTool::crop) {
        painter.setPen(QPen(draft->color, draft->lineWidth, Qt::DashLine));
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRect(
            QRectF(CanvasLayout::canvasPoint(draft->start, imageRect), CanvasLayout::canvasPoint(draft->end, imageRect))
                .normalized());
    } else {
        painter.translate(imageRect.topLeft());
        painter.scale(imageRect.width() / imageSize->width(), imageRect.height() / imageSize->height());
        AnnotationPainter::draw(painter, *draft, *imageSize, QPointF(), draftStyle);
    }
    painter.restore();
}

void EditorPreviewView::paintSelection(QPainter& painter, const QRectF& imageRect)
{
    const QSet<QUuid>& selected = m_state.selectedAnnotationIDs();
    if (selected.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(selectionColor(), 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    std::optional<EditorAnnotation> single;
    for (const EditorAnnotation& annotation : m_state.annotations()) {
        if (!selected.contains(annotation.id))
            continue;
        painter.drawRect(m_state.annotationHitRect(annotation, imageRect));
        if (selected.size() == 1 && m_state.selectedAnnotationID() == annotation.id)
            single = annotation;
    }
    if (single) {
        // A handle wherever a press would grab one.
        const QRectF hit = m_state.annotationHitRect(*single, imageRect);
        QList<QPointF> handles;
        switch (single->tool) {
        case EditorTool::line:
        case EditorTool::arrow:
            handles = {CanvasLayout::canvasPoint(single->start, imageRect),
                       CanvasLayout::canvasPoint(single->end, imageRect)};
            break;
        case EditorTool::text: {
            const QRectF box(CanvasLayout::canvasPoint(single->start, imageRect),
                             m_state.measuredTextLayoutSize(*single, imageRect));
            handles = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
            break;
        }
        case EditorTool::pen:
            break;
        case EditorTool::rectangle:
        case EditorTool::ellipse:
        case EditorTool::crop:
            handles = {hit.bottomRight()};
            break;
        }
        painter.setPen(QPen(selectionColor(), 1.5));
        painter.setBrush(Qt::white);
        for (const QPointF& centre : handles)
            painter.drawRect(QRectF(centre - QPointF(handleSize / 2, handleSize / 2), QSizeF(handleSize, handleSize)));
    }
    painter.restore();
}

void EditorPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void EditorPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_input.layout(size());
    m_input.press(event->position());
    event->accept();
}

void EditorPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    m_input.move(event->position());
    event->accept();
}

void EditorPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_input.release(event->position());
    event->accept();
}

void EditorPreviewView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_input.isDragging())
        m_input.hover(std::nullopt);
}

void EditorPreviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_input.cancel();
}

void EditorPreviewView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A window that loses the focus mid-drag may never see the release.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_input.cancel();
}

bool EditorPreviewView::event(QEvent* event)
{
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
