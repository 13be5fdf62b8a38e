/*
 * Turns canvas pointer and pinch input into editor state. layout recomputes geometry from the zoom
 * for a canvas size and stores the pan base size and image rect in the state. press, move and
 * release rerun it with the last size and give the drawing gesture the segment from the press
 * point to the current point. A pinch adds up its deltas and reaches the zoom only after passing a
 * minimum change.
 */
#include "UI/Editor/Input/CanvasPointerInput.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Interaction/DrawingGesture.h"
#include "Editor/State/EditorState.h"

#include <cmath>

CanvasGeometry CanvasPointerInput::layout(const QSizeF& canvasSize)
{
    // The size is kept because press, move and release relayout without being given one. layout
    // must therefore have been called with the real size first.
    m_canvasSize = canvasSize;
    const CanvasGeometry geometry = m_state.zoom().canvasGeometry(canvasSize);
    m_state.setCanvasPanBaseSize(geometry.baseRect.size());
    m_state.setLatestCanvasImageRect(geometry.imageRect);
    return geometry;
}

void CanvasPointerInput::press(const QPointF& location)
{
    m_pressLocation = location;
    const CanvasGeometry geometry = layout(m_canvasSize);
    m_state.setCanvasDragGestureActive(true);
    // A press starts the gesture with a zero-length segment at the pressed point.
    m_state.drawingGesture().changed({location, location}, geometry.imageRect, m_canvasSize);
}

void CanvasPointerInput::move(const QPointF& location)
{
    hover(location);
    // Hover is updated on every move; the drawing gesture only while a press is held.
    if (!m_pressLocation)
        return;
    const CanvasGeometry geometry = layout(m_canvasSize);
    m_state.drawingGesture().changed({*m_pressLocation, location}, geometry.imageRect, m_canvasSize);
}

void CanvasPointerInput::release(const QPointF& location)
{
    if (!m_pressLocation)
        return;
    const QPointF start = *m_pressLocation;
    m_pressLocation.reset();
    const CanvasGeometry geometry = layout(m_canvasSize);
    m_state.drawingGesture().ended({start, location}, geometry.imageRect, m_canvasSize);
    m_state.setCanvasDragGestureActive(false);
}

void CanvasPointerInput::cancel()
{
    if (!m_pressLocation)
        return;
    m_pressLocation.reset();
    // Cancelling skips the relayout and the final segment; the gesture is only told it was
    // cancelled.
    m_state.drawingGesture().cancelled();
    m_state.setCanvasDragGestureActive(false);
}

void CanvasPointerInput::hover(const std::optional<QPointF>& location)
{
    if (!location) {
        m_state.setHoverPointInCanvas(std::nullopt);
        m_state.setHoverPointInImageNormalized(std::nullopt);
        m_state.requestCursor(Qt::ArrowCursor);
        return;
    }
    const QRectF imageRect = m_state.latestCanvasImageRect();
    m_state.setHoverPointInCanvas(location);
    // Falls back to (0, 0) when the image rect has no area.
    m_state.setHoverPointInImageNormalized(
        RectGeometry::hasArea(imageRect) ? CanvasLayout::normalizedPoint(*location, imageRect) : QPointF(0, 0));
    // The crosshair is requested only for the text tool with no inline text open; otherwise the
    // cursor is left as it is.
    if (m_state.tool() == EditorTool::text && !m_state.inlineTextAnchor())
        m_state.requestCursor(Qt::CrossCursor);
}

void CanvasPointerInput::pinchBegan()
{
    m_magnification = 1;
    m_pinchRecognized = false;
}

void CanvasPointerInput::pinchChanged(double delta)
{
    m_magnification += delta;
    // Small deltas are ignored until the summed change from 1 reaches the minimum. Once
    // recognised, every later change passes through, even back near 1.
    if (!m_pinchRecognized && std::abs(m_magnification - 1) < minimumScaleDelta)
        return;
    m_pinchRecognized = true;
    m_state.zoom().pinchChanged(m_magnification, layout(m_canvasSize).baseRect);
}

void CanvasPointerInput::pinchEnded()
{
    // The zoom hears an end only for a pinch it was told about, and the state resets for the next
    // pinch either way.
    if (m_pinchRecognized)
        m_state.zoom().pinchEnded();
    m_magnification = 1;
    m_pinchRecognized = false;
}
