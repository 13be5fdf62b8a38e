/*
 * Holds the canvas window number, zoom, pan and pinch values as one state part. Every setter
 * stores through assign, so only a differing value marks a change, and several setters in one
 * event-loop turn produce one changed signal. The pinch start zoom, offset and anchor are optional
 * and can be cleared. The zoom starts at 1, and the offsets and pan base size at zero. No setter
 * checks or clamps its value.
 */
#pragma once

#include "Editor/State/EditorStatePart.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <optional>

// Which window shows the canvas, and how the image is zoomed and panned in it.
class EditorViewport : public EditorStatePart
{
public:
    using EditorStatePart::EditorStatePart;

    std::optional<qint64> hostWindowNumber() const { return m_hostWindowNumber; }
    void setHostWindowNumber(std::optional<qint64> number) { assign(m_hostWindowNumber, number); }
    double canvasZoom() const { return m_canvasZoom; }
    // Setting a value already held emits nothing. An optional compares equal when both are empty,
    // so clearing an empty pinch field is silent too.
    void setCanvasZoom(double zoom) { assign(m_canvasZoom, zoom); }
    std::optional<double> pinchStartZoom() const { return m_pinchStartZoom; }
    void setPinchStartZoom(std::optional<double> zoom) { assign(m_pinchStartZoom, zoom); }
    std::optional<QSizeF> pinchStartOffset() const { return m_pinchStartOffset; }
    void setPinchStartOffset(std::optional<QSizeF> offset) { assign(m_pinchStartOffset, offset); }
    std::optional<QPointF> pinchAnchorPoint() const { return m_pinchAnchorPoint; }
    void setPinchAnchorPoint(std::optional<QPointF> point) { assign(m_pinchAnchorPoint, point); }
    QSizeF canvasZoomOffset() const { return m_canvasZoomOffset; }
    void setCanvasZoomOffset(const QSizeF& offset) { assign(m_canvasZoomOffset, offset); }
    QSizeF canvasPanBaseSize() const { return m_canvasPanBaseSize; }
    void setCanvasPanBaseSize(const QSizeF& size) { assign(m_canvasPanBaseSize, size); }
    QRectF latestCanvasImageRect() const { return m_latestCanvasImageRect; }
    void setLatestCanvasImageRect(const QRectF& rect) { assign(m_latestCanvasImageRect, rect); }

private:
    std::optional<qint64> m_hostWindowNumber;
    double m_canvasZoom = 1.0;
    std::optional<double> m_pinchStartZoom;
    std::optional<QSizeF> m_pinchStartOffset;
    std::optional<QPointF> m_pinchAnchorPoint;
    QSizeF m_canvasZoomOffset = QSizeF(0, 0);
    QSizeF m_canvasPanBaseSize = QSizeF(0, 0);
    QRectF m_latestCanvasImageRect;
};
