#pragma once

#include "Editor/Interaction/CanvasZoom.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

class EditorState;

// What the canvas does with the pointer: it lays the image out, runs the drawing gesture from the
// press to the release (or a cancellation), keeps the hover point, and turns a touchpad pinch into
// the zoom's cumulative magnification. Locations are canvas points.
class CanvasPointerInput
{
public:
    // A pinch counts once its magnification has changed by this much.
    static constexpr double minimumScaleDelta = 0.01;

    explicit CanvasPointerInput(EditorState& state) : m_state(state) {}

    // Lays the canvas out at its size and keeps the geometry the editor's monitors read.
    CanvasGeometry layout(const QSizeF& canvasSize);
    QSizeF canvasSize() const { return m_canvasSize; }

    void press(const QPointF& location);
    void move(const QPointF& location);
    void release(const QPointF& location);
    // The drag ended without a release.
    void cancel();
    bool isDragging() const { return m_pressLocation.has_value(); }

    // The pointer over the canvas, or none when it left.
    void hover(const std::optional<QPointF>& location);

    void pinchBegan();
    // `delta` is the change of scale since the pinch's previous event.
    void pinchChanged(double delta);
    void pinchEnded();

private:
    EditorState& m_state;
    QSizeF m_canvasSize;
    std::optional<QPointF> m_pressLocation;
    double m_magnification = 1;
    bool m_pinchRecognized = false;
};
