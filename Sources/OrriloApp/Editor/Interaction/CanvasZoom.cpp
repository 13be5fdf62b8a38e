/*
 * Computes the canvas layout under zoom and pan and updates the zoom, offset and pinch values held
 * in EditorState. canvasGeometry takes the fitted layout and chooses the base rectangle;
 * zoomedRect scales it about its centre by the clamped zoom and shifts it by the clamped offset,
 * and the image rectangle is then mapped into the zoomed base. A pinch stores the zoom, offset and
 * anchor at its first change and computes every later change from them until pinchEnded clears
 * them. Trackpad panning adds scroll deltas to the offset, with a sign chosen from the stored
 * natural-scrolling preference.
 */
#include "Editor/Interaction/CanvasZoom.h"

#include "Editor/State/EditorState.h"

#include "OrriloPlatform/Storage/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

// Divisor floor of the pinch anchor.
constexpr double minimumStartZoom = 0.0001;

// Keeps the zoom between the state's minimum and maximum canvas zoom.
double clampedZoom(double zoom)
{
    return std::min(std::max(zoom, EditorState::minCanvasZoom), EditorState::maxCanvasZoom);
}

} // namespace

CanvasGeometry CanvasZoom::canvasGeometry(const QSizeF& canvasSize)
{
    // An unreadable file lays out as a 1 x 1 point image: the largest centred square.
    const QSizeF imageSize = m_state.imagePointSize().value_or(QSizeF(1, 1));
    const PreviewLayoutRects layout = m_state.previewLayoutRects(imageSize, QRectF(QPointF(0, 0), canvasSize));
    CanvasGeometry geometry;
    geometry.backgroundRect = layout.backgroundRect;
    geometry.fittedImageRect = layout.imageRect;
    geometry.baseRect = m_state.backgroundEnabled() ? layout.backgroundRect : layout.imageRect;
    geometry.zoomedBaseRect = zoomedRect(geometry.baseRect);
    // With the background on, the image keeps its fractional place inside the stage as the stage
    // is zoomed.
    geometry.imageRect = m_state.backgroundEnabled()
                             ? EditorState::mappedRect(layout.imageRect, layout.backgroundRect, geometry.zoomedBaseRect)
                             : geometry.zoomedBaseRect;
    return geometry;
}

QSizeF CanvasZoom::clampedCanvasZoomOffset(double zoom, const QRectF& baseRect, const QSizeF& proposed)
{
    // At zoom 1.0001 or below there is nothing to pan, so any proposed offset is dropped.
    if (zoom <= offsetThreshold)
        return QSizeF(0, 0);
    // The offset may move the zoomed rectangle by half its growth either way: width 400 at zoom 2
    // grows by 400, so the x offset stays within ±200 and the base is never uncovered.
    const double halfWidth = std::max(baseRect.width() * zoom - baseRect.width(), 0.0) / 2;
    const double halfHeight = std::max(baseRect.height() * zoom - baseRect.height(), 0.0) / 2;
    return QSizeF(std::min(std::max(proposed.width(), -halfWidth), halfWidth),
                  std::min(std::max(proposed.height(), -halfHeight), halfHeight));
}

QRectF CanvasZoom::zoomedRect(const QRectF& baseRect) const
{
    const double zoom = clampedZoom(m_state.canvasZoom());
    const QSizeF offset = clampedCanvasZoomOffset(zoom, baseRect, m_state.canvasZoomOffset());
    const double width = zoom * baseRect.width();
    const double height = zoom * baseRect.height();
    return QRectF(baseRect.center().x() - width / 2 + offset.width(),
                  baseRect.center().y() - height / 2 + offset.height(), width, height);
}

void CanvasZoom::setCanvasZoom(double zoom)
{
    m_state.setCanvasZoomValue(clampedZoom(zoom));
    // resetThreshold is wider than offsetThreshold, so a zoom set close to 1 also clears any
    // leftover pan.
    if (m_state.canvasZoom() <= resetThreshold)
        m_state.setCanvasZoomOffset(QSizeF(0, 0));
}

void CanvasZoom::pinchChanged(double magnification, const QRectF& baseRect)
{
    // The first change of a pinch records the zoom, offset and anchor (the hover point, else the
    // base centre) that every later change is computed from.
    if (!m_state.pinchStartZoom()) {
        m_state.setPinchStartZoom(m_state.canvasZoom());
        m_state.setPinchStartOffset(m_state.canvasZoomOffset());
        m_state.setPinchAnchorPoint(m_state.hoverPointInCanvas().value_or(baseRect.center()));
    }
    const double startZoom = m_state.pinchStartZoom().value_or(m_state.canvasZoom());
    const QSizeF startOffset = m_state.pinchStartOffset().value_or(m_state.canvasZoomOffset());
    const QPointF anchor = m_state.pinchAnchorPoint().value_or(baseRect.center());
    const double width = baseRect.width();
    const double height = baseRect.height();
    const QPointF mid = baseRect.center();
    // The rectangle's origin when the pinch began, and the anchor in unzoomed units from it.
    const QPointF startOrigin(mid.x() - startZoom * width / 2 + startOffset.width(),
                              mid.y() - startZoom * height / 2 + startOffset.height());
    // Floored so a start zoom of 0 cannot divide by zero.
    const double divisor = std::max(startZoom, minimumStartZoom);
    const QPointF unzoomed((anchor.x() - startOrigin.x()) / divisor, (anchor.y() - startOrigin.y()) / divisor);
    const double zoom = clampedZoom(magnification * startZoom);
    // The offset that keeps the image point under the anchor where it is.
    const QSizeF proposed(anchor.x() - (mid.x() - zoom * width / 2) - zoom * unzoomed.x(),
                          anchor.y() - (mid.y() - zoom * height / 2) - zoom * unzoomed.y());
    m_state.setCanvasZoomValue(zoom);
    m_state.setCanvasZoomOffset(clampedCanvasZoomOffset(zoom, baseRect, proposed));
}

void CanvasZoom::pinchEnded()
{
    m_state.setPinchStartZoom(std::nullopt);
    m_state.setPinchStartOffset(std::nullopt);
    m_state.setPinchAnchorPoint(std::nullopt);
}

bool CanvasZoom::handleTrackpadPan(const ScrollWheelEvent& event)
{
    const std::optional<qint64> window =
        event.window.exists ? event.window.editorWindowNumber : m_state.systemInput().keyWindowNumber();
    // Only events for this editor's window pan; without a host window number nothing is consumed.
    if (!window || !m_state.hostWindowNumber() || *m_state.hostWindowNumber() != *window)
        return false;
    if (!m_state.hoverPointInCanvas() || m_state.isInlineTextFocused())
        return false;
    if (!event.hasPreciseScrollingDeltas || !event.hasPhase)
        return false;
    // Unzoomed, the event is not consumed and scrolls as usual.
    if (!(m_state.canvasZoom() > offsetThreshold))
        return false;
    const QSizeF baseSize = m_state.canvasPanBaseSize();
    if (!(baseSize.width() > 0) || !(baseSize.height() > 0))
        return false;
    const bool inverted = event.isDirectionInvertedFromDevice;
    // Without a stored preference, natural equals the device flag and the sign is +1.
    const bool natural = trackpadNaturalScrollPreference().value_or(inverted);
    // The deltas are reversed only when the preference and the event's inversion flag disagree.
    const double sign = inverted != natural ? -1 : 1;
    const double dx = event.scrollingDelta.x() * sign;
    const double dy = event.scrollingDelta.y() * sign;
    const QSizeF proposed = m_state.canvasZoomOffset() + QSizeF(dx, dy);
    // Only the base size matters to the clamp, so the rectangle is placed at the origin.
    m_state.setCanvasZoomOffset(
        clampedCanvasZoomOffset(m_state.canvasZoom(), QRectF(QPointF(0, 0), baseSize), proposed));
    // The offset is written even for tiny deltas, but the event only counts as consumed when a
    // delta exceeds 0.01.
    return std::abs(dx) > panDeadZone || std::abs(dy) > panDeadZone;
}

std::optional<bool> CanvasZoom::boolValue(const QString& key, const UserDefaults& defaults)
{
    const std::optional<QVariant> value = defaults.object(key);
    if (!value)
        return std::nullopt;
    // A bool is read as is and a number as non-zero; any other type gives no answer.
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value->toDouble() != 0;
    default:
        return std::nullopt;
    }
}

std::optional<bool> CanvasZoom::trackpadNaturalScrollPreference()
{
    static const QString trackpadDomains[] = {QStringLiteral("com.apple.AppleMultitouchTrackpad"),
                                              QStringLiteral("com.apple.driver.AppleBluetoothMultitouch.trackpad")};
    static const QString trackpadKeys[] = {QStringLiteral("TrackpadNaturalScrolling"), QStringLiteral("NaturalScroll"),
                                           QStringLiteral("ScrollDirection")};
    for (const QString& domain : trackpadDomains) {
        // A domain that cannot be opened is skipped, and the first key with a usable value in the
        // first domain that has one decides.
        const std::optional<UserDefaults> defaults = UserDefaults::suite(domain);
        if (!defaults)
            continue;
        for (const QString& key : trackpadKeys) {
            if (const std::optional<bool> value = boolValue(key, *defaults))
                return value;
        }
    }
    // The global domain cannot be opened as a suite here; it is skipped like any domain that
    // cannot be opened.
    if (const std::optional<UserDefaults> global = UserDefaults::suite(QStringLiteral("NSGlobalDomain")))
        return boolValue(QStringLiteral("com.apple.swipescrolldirection"), *global);
    return std::nullopt;
}
