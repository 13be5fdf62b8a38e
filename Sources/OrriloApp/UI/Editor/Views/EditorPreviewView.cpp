/*
 * Paints the editing canvas in layers: the rendered backdrop, then a cached layer of the
 * annotations, then the annotation being drawn, then the selection marks when no tool is active.
 * It also hands mouse, hover and pinch input to `CanvasPointerInput`. Each change of editor state
 * runs `refresh`, which fetches the backdrop again only when its `BackdropKey` differs and then
 * places the inline text box. Two caches keep painting cheap: the backdrop scaled to its exact
 * device-pixel size, and the annotation layer keyed by `LayerKey`, so a repaint with unchanged
 * inputs only copies images. `m_input.layout(size())` runs before painting and before a press so
 * the input and the paint use the same geometry.
 */
#include "UI/Editor/Views/EditorPreviewView.h"

#include "UI/Editor/Geometry/AnnotationGeometry.h"
#include "UI/Editor/Geometry/CanvasLayout.h"
#include "UI/Editor/Interaction/InlineTextEditing.h"
#include "UI/Editor/Model/EditorColors.h"
#include "UI/Editor/State/EditorState.h"
#include "UI/Editor/Views/InlineTextBox.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

constexpr double draftOpacity = 0.82;
constexpr double handleSize = 9;

QColor selectionColor() { return EditorColors::systemBlue(); }

// The canvas's ground around the image: the window colour, a shade darker.
QColor canvasColor(const QColor& window)
{
    // A window colour of (1, 1, 1) becomes 0.92 in each channel, about 235 of 255. The result is
    // always opaque.
    constexpr double shade = 0.92;
    return QColor::fromRgbF(float(window.redF() * shade), float(window.greenF() * shade),
                            float(window.blueF() * shade));
}

} // namespace

EditorPreviewView::EditorPreviewView(EditorState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_input(state), m_textBox(new InlineTextBox(state, this))
{
    setObjectName(QStringLiteral("EditorCanvas"));
    setAutoFillBackground(true);
    // Mouse tracking sends moves without a pressed button, which the hover needs. Touch events are
    // refused, so a touchpad pinch arrives as a native gesture in `event`.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    connect(&m_state, &EditorState::changed, this, &EditorPreviewView::refresh);
    // Fetches the backdrop and places the text box before the first paint.
    refresh();
}

EditorPreviewView::~EditorPreviewView() = default;

EditorPreviewView::BackdropKey EditorPreviewView::backdropKey()
{
    // Holds every value that shapes the composition under the annotations, so a change that
    // affects only the annotations reuses the rendered backdrop.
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
        // Clearing the scaled copy and its size makes the next paint scale the new backdrop.
        m_backdrop = m_state.renderedBackdrop();
        m_scaledBackdrop = QImage();
        m_scaledBackdropSize = QSize();
    }
    const CanvasGeometry geometry = m_input.layout(size());
    placeTextBox(geometry.imageRect);
    update();
}

const QImage& EditorPreviewView::scaledBackdrop(const QSize& pixels)
{
    if (m_scaledBackdropSize != pixels) {
        // Scaled once per size, not at every paint.
        m_scaledBackdropSize = pixels;
        // The caller has already checked that `m_backdrop` is set. The pixel size already has the
        // target's shape, so ignoring the aspect ratio only stretches by rounding; an empty size
        // gives a null image.
        m_scaledBackdrop =
            pixels.isEmpty() ? QImage() : m_backdrop->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_scaledBackdrop;
}

// Because the list is compared by its data pointer and size rather than by content, a rebuilt list
// with equal contents still counts as a change and draws the layer again.
bool EditorPreviewView::LayerKey::matches(const LayerKey& other) const
{
    // Annotations that did not change are the very same shared list.
    return annotations.constData() == other.annotations.constData() && annotations.size() == other.annotations.size()
           && imageRect == other.imageRect && hidden == other.hidden && draftStyle == other.draftStyle
           && pixels == other.pixels;
}

const QImage& EditorPreviewView::annotationLayer(const QRectF& imageRect)
{
    const double ratio = devicePixelRatioF();
    // `pixels` is the widget size in device pixels: 800 × 600 at a ratio of 2 gives 1600 × 1200.
    LayerKey key{m_state.annotations(), imageRect,
                 // A text annotation open in the text box is drawn by the box.
                 m_state.inlineTextAnchor() ? m_state.editingTextAnnotationID() : std::nullopt,
                 m_state.inlineTextDraftStyle(), (QSizeF(size()) * ratio).toSize()};
    if (m_layerKey && m_layerKey->matches(key))
        return m_layer;
    // The new image has the widget's device pixel ratio, so the sprites paint in logical
    // coordinates and the whole layer can be drawn at (0, 0).
    m_layer = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(ratio);
    m_layer.fill(Qt::transparent);
    const std::optional<QSizeF> imageSize = m_state.imagePointSize();
    // Without a known, non-empty image size and image rectangle, the layer stays transparent. The
    // key is stored even so, so it is not drawn again until an input changes.
    if (imageSize && !imageSize->isEmpty() && !imageRect.isEmpty()) {
        QPainter painter(&m_layer);
        m_sprites.paint(painter, key.annotations, key.hidden, rect(), imageRect, *imageSize, key.draftStyle, ratio);
    }
    m_layerKey = std::move(key);
    return m_layer;
}

void EditorPreviewView::placeTextBox(const QRectF& imageRect)
{
    const std::optional<QPointF> anchor = m_state.inlineTextAnchor();
    // With no open text session, the box is hidden and nothing is placed.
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
    const CanvasGeometry geometry = m_input.layout(size());
    painter.fillRect(rect(), canvasColor(palette().color(QPalette::Window)));
    // With no backdrop, only the message is drawn, and the annotations, the draft and the
    // selection are skipped.
    if (!m_backdrop) {
        QColor text = palette().color(QPalette::WindowText);
        text.setAlphaF(0.55f);
        painter.setPen(text);
        painter.drawText(rect(), Qt::AlignCenter, tr("This image can’t be shown."));
        return;
    }
    // On whole pixels, the scaled screenshot is copied, not resampled, at every paint.
    const double ratio = devicePixelRatioF();
    // The background stage fills the zoomed base rectangle; without the background, the screenshot
    // fills the image rectangle.
    const QRectF target = m_state.backgroundEnabled() ? geometry.zoomedBaseRect : geometry.imageRect;
    // Both corners are rounded to device pixels, so the cached image lands on whole pixels at a
    // size that matches it.
    const QRect pixels(QPointF(target.topLeft() * ratio).toPoint(), QPointF(target.bottomRight() * ratio).toPoint());
    painter.save();
    // Scaling the painter down by the ratio makes the drawing coordinates device pixels.
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(pixels.topLeft(), scaledBackdrop(pixels.size()));
    painter.restore();
    painter.drawImage(QPointF(0, 0), annotationLayer(geometry.imageRect));

    painter.setRenderHint(QPainter::Antialiasing);
    // The draft is drawn after the layer, so it lies above the finished annotations, at 0.82
    // opacity.
    if (const std::optional<EditorAnnotation>& draft = m_state.draftAnnotation()) {
        painter.save();
        painter.setOpacity(draftOpacity);
        if (draft->tool == EditorTool::crop) {
            painter.setPen(QPen(draft->color, draft->lineWidth, Qt::DashLine));
            painter.setBrush(QColor(255, 255, 255, 40));
            // A crop draft is a dashed rectangle in the draft's colour and line width, with a
            // faint white fill. Normalizing keeps it correct when the drag runs up or to the left.
            painter.drawRect(QRectF(CanvasLayout::canvasPoint(draft->start, geometry.imageRect),
                                    CanvasLayout::canvasPoint(draft->end, geometry.imageRect))
                                 .normalized());
        } else if (const std::optional<QSizeF> imageSize = m_state.imagePointSize();
                   imageSize && !imageSize->isEmpty()) {
            AnnotationSpriteCache::draw(painter, *draft, geometry.imageRect, *imageSize,
                                        m_state.inlineTextDraftStyle());
        }
        painter.restore();
    }
    // Selection marks show only when no tool is active.
    if (!m_state.tool())
        paintSelection(painter, geometry.imageRect);
}

void EditorPreviewView::paintSelection(QPainter& painter, const QRectF& imageRect)
{
    const QSet<QUuid>& selected = m_state.selectedAnnotationIDs();
    if (selected.isEmpty())
        return;
    painter.save();
    // Antialiasing is off so the 1-point outlines are not blurred across two pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(selectionColor(), 1));
    painter.setBrush(Qt::NoBrush);
    std::optional<EditorAnnotation> single;
    for (const EditorAnnotation& annotation : m_state.annotations()) {
        if (!selected.contains(annotation.id))
            continue;
        painter.drawRect(m_state.annotationHitRect(annotation, imageRect));
        // Handles appear only when exactly one annotation is selected and it is the primary
        // selection.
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
            // The text box spans from the start point by the measured layout size.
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
        painter.setRenderHint(QPainter::Antialiasing);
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
    // A new size moves the image rectangle, so the text box is placed again.
    refresh();
}

void EditorPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Lays the input out at the current size, so the press is mapped with the same geometry the
    // paint used.
    m_input.layout(size());
    m_input.press(event->position());
    event->accept();
}

void EditorPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are passed on with or without a pressed button, so the input sees both hover and drag.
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
    // During a drag the hover is kept, so leaving the widget does not break the drag.
    if (!m_input.isDragging())
        m_input.hover(std::nullopt);
}

void EditorPreviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden canvas cannot receive the release, so any interaction in progress is cancelled.
    m_input.cancel();
}

bool EditorPreviewView::event(QEvent* event)
{
    // A window that loses the focus mid-drag may never see the release.
    if (event->type() == QEvent::WindowDeactivate)
        m_input.cancel();
    // The deactivation check has no return, so that event still goes on to `QWidget::event`.
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    // Begin, zoom and end drive the input's pinch and are accepted; every other gesture type goes
    // on to `QWidget::event`.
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
