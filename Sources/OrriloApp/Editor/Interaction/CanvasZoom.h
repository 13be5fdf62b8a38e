#pragma once

#include "Editor/Interaction/ScrollWheelEvent.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class EditorState;
class UserDefaults;

// Where the canvas puts the background stage and the image: the layout at zoom 1 (the base
// rectangle: the stage while the background is on, else the image) and the zoomed, panned result.
struct CanvasGeometry
{
    QRectF backgroundRect;
    QRectF fittedImageRect;
    QRectF baseRect;
    QRectF zoomedBaseRect;
    // The image on the canvas after zoom and pan: every layer above the image uses it.
    QRectF imageRect;
};

// Zoom between 0.5 and 4 times the fitted size, by steps, by a trackpad pinch anchored at the
// pointer, and panning by two-finger scrolling while zoomed in. The zoomed picture is the base
// rectangle scaled about its centre and moved by a pan offset that never uncovers the base.
class CanvasZoom
{
public:
    static constexpr double stepFactor = 1.15;
    // At or below this zoom the offset is zero and scrolling does not pan.
    static constexpr double offsetThreshold = 1.0001;
    static constexpr double resetThreshold = 1.001;
    static constexpr double panDeadZone = 0.01;

    explicit CanvasZoom(EditorState& state) : m_state(state) {}

    // The layout of a canvas of the given size for the current image, background, zoom and pan.
    CanvasGeometry canvasGeometry(const QSizeF& canvasSize);
    QRectF zoomedRect(const QRectF& baseRect) const;
    // The offset allowed at a zoom: zero at 1.0001 or below, else at most half the growth.
    static QSizeF clampedCanvasZoomOffset(double zoom, const QRectF& baseRect, const QSizeF& proposed);
    void setCanvasZoom(double zoom);

    // A pinch: `magnification` is the cumulative scale since the pinch began.
    void pinchChanged(double magnification, const QRectF& baseRect);
    void pinchEnded();

    // Pans by a two-finger scroll while zoomed in. True when it consumed the event.
    bool handleTrackpadPan(const ScrollWheelEvent& event);

    // The first value of the trackpad domains' natural-scrolling keys, else the global domain's.
    static std::optional<bool> trackpadNaturalScrollPreference();
    static std::optional<bool> boolValue(const QString& key, const UserDefaults& defaults);

private:
    EditorState& m_state;
};
