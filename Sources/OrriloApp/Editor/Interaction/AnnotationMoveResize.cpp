/*
 * Applies drag events to annotations held in the shared editor state. On the first event for an
 * annotation, handleAnnotationDragChanged stores the interaction's start copies, mode and resize
 * handle in the state; later events rebuild the annotation from those copies and the drag's whole
 * translation, through resized or movedAnnotation. movedAnnotation translates a copy and, through
 * boundsFor and keptInside, shifts it back inside its tool's bounds. The fallback path moves
 * instead by pointer steps measured against m_lastPointerLocation. The start fields are only
 * recorded when the active ID changes, so endAnnotationInteraction must clear them before a later
 * drag on the same annotation can start fresh.
 */
#include "Editor/Interaction/AnnotationMoveResize.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Interaction/DrawingGesture.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "Editor/State/EditorState.h"

#include <algorithm>
#include <cmath>

namespace {

// Movements of this much of the image or less are no movement.
constexpr double fallbackThreshold = 0.0001;

// Clamps into the closed rectangle: the right and bottom edges are reachable, unlike with
// RectGeometry::contains.
QPointF clampedInto(const QRectF& rect, const QPointF& point)
{
    return QPointF(std::min(std::max(point.x(), rect.left()), rect.right()),
                   std::min(std::max(point.y(), rect.top()), rect.bottom()));
}

QString modeName(AnnotationEditMode mode)
{
    return mode == AnnotationEditMode::resize ? QStringLiteral("resize") : QStringLiteral("move");
}

} // namespace

void AnnotationMoveResize::handleAnnotationDragChanged(const CanvasDragValue& value, EditorAnnotation annotation,
                                                       qsizetype annotationIndex, const QRectF& imageRect)
{
    // The index may be stale when the list changed since the gesture found the annotation.
    if (annotationIndex < 0 || annotationIndex >= m_state.annotations().size())
        return;
    // A group drag needs at least two selected annotations, the dragged one among them; only the
    // primary selected ID changes here and the selected set is left as it is.
    const bool groupDrag =
        m_state.selectedAnnotationIDs().size() >= 2 && m_state.selectedAnnotationIDs().contains(annotation.id);
    if (groupDrag) {
        m_state.setSelectedAnnotationID(annotation.id);
        m_state.selection().applySelectionStyle(annotation);
    } else {
        m_state.selection().selectAnnotation(annotation);
    }

    // A change of the active ID marks the first event of a new interaction, which is when the
    // start copy, mode and handle are recorded.
    if (m_state.activeAnnotationEditID() != annotation.id) {
        m_state.setActiveAnnotationEditID(annotation.id);
        m_state.setActiveAnnotationStart(m_state.annotations()[annotationIndex]);
        if (groupDrag) {
            m_state.setActiveResizeHandle(std::nullopt);
            m_state.setActiveAnnotationEditMode(AnnotationEditMode::move);
            // Snapshots every selected member, so each moves from where it stood at the press.
            QHash<QUuid, EditorAnnotation> starts;
            for (const EditorAnnotation& member : m_state.annotations()) {
                if (m_state.selectedAnnotationIDs().contains(member.id))
                    starts.insert(member.id, member);
            }
            m_state.setActiveGroupAnnotationStarts(starts);
        } else {
            // Handles apply only outside group drags: a press on a handle gives resize mode,
            // anywhere else gives move mode.
            const auto handle = m_state.resizeHandleTarget(value.startLocation, annotation, imageRect);
            m_state.setActiveResizeHandle(handle);
            m_state.setActiveAnnotationEditMode(handle ? AnnotationEditMode::resize : AnnotationEditMode::move);
            m_state.setActiveGroupAnnotationStarts({});
        }
        m_state.setActiveAnnotationHasMutated(false);
        const QSizeF translation = value.translation();
        // The press position is rebuilt as the current mouse position minus the translation: mouse
        // (500, 300) with translation (20, 10) gives (480, 290).
        m_pressScreenLocation =
            m_state.systemInput().mouseLocation() - QPointF(translation.width(), translation.height());
        m_state.log(QStringLiteral("drag start ") + annotation.label() + QStringLiteral(" mode=")
                    + modeName(*m_state.activeAnnotationEditMode()));
    }
    // Canvas points and screen points have one scale.
    m_lastPointerLocation = m_pressScreenLocation + QPointF(value.translation().width(), value.translation().height());

    // Stops when the interaction belongs to another annotation or its start or mode was never
    // recorded.
    if (m_state.activeAnnotationEditID() != annotation.id || !m_state.activeAnnotationStart()
        || !m_state.activeAnnotationEditMode())
        return;
    const EditorAnnotation start = *m_state.activeAnnotationStart();
    const AnnotationEditMode mode = *m_state.activeAnnotationEditMode();
    const QSizeF translation = value.translation();
    // Both components under 0.5 points count as no movement, so a plain click neither records undo
    // nor changes the annotation.
    if (std::abs(translation.width()) < dragThreshold && std::abs(translation.height()) < dragThreshold)
        return;
    if (!m_state.activeAnnotationHasMutated()) {
        // One undo snapshot per interaction, taken before the first change so it holds the state
        // from before the drag.
        m_state.pushUndoSnapshot();
        m_state.setActiveAnnotationHasMutated(true);
        m_state.log((mode == AnnotationEditMode::move ? QStringLiteral("drag mutate begin ")
                                                      : QStringLiteral("resize mutate begin "))
                    + start.label());
    }

    if (mode == AnnotationEditMode::resize) {
        m_state.replaceAnnotation(annotationIndex, resized(start, value, imageRect));
        return;
    }
    // Canvas points become image fractions: 50 points across a 500-point-wide image is 0.1; an
    // image with no width or height gives 0.
    const double dx = imageRect.width() > 0 ? translation.width() / imageRect.width() : 0;
    const double dy = imageRect.height() > 0 ? translation.height() / imageRect.height() : 0;
    const QHash<QUuid, EditorAnnotation> groupStarts = m_state.activeGroupAnnotationStarts();
    if (groupStarts.isEmpty()) {
        // Passing true lets a text box move without bounds.
        m_state.replaceAnnotation(annotationIndex, movedAnnotation(start, dx, dy, true));
        return;
    }
    // Each member from its own start copy; members that left the document are skipped.
    QList<EditorAnnotation> annotations = m_state.annotations();
    // Each member is moved by the total delta from its own start copy, so repeated events do not
    // drift; a start whose ID is no longer in the list is not added back.
    for (auto entry = groupStarts.cbegin(); entry != groupStarts.cend(); ++entry) {
        for (EditorAnnotation& member : annotations) {
            if (member.id == entry.key()) {
                member = movedAnnotation(entry.value(), dx, dy, true);
                break;
            }
        }
    }
    // All moved members are written back in one replacement of the list.
    m_state.setAnnotations(annotations);
}

EditorAnnotation AnnotationMoveResize::resized(const EditorAnnotation& start, const CanvasDragValue& value,
                                               const QRectF& imageRect)
{
    EditorAnnotation result = start;
    const std::optional<AnnotationResizeHandle> handle = m_state.activeResizeHandle();
    switch (start.tool) {
    case EditorTool::line:
    case EditorTool::arrow: {
        const QRectF bounds = m_state.annotationInteractionRect(start.tool, imageRect);
        const QPointF pointer = clampedInto(bounds, value.location);
        // Only the lineStart handle moves the start point; any other handle, or none, moves the
        // end point.
        const bool movesStart = handle == AnnotationResizeHandle::lineStart;
        // The other endpoint stays fixed; the pointer goes through the drawing gesture's endpoint
        // constraint and is clamped into the bounds once more.
        const QPointF fixed = CanvasLayout::canvasPoint(movesStart ? start.end : start.start, imageRect);
        const QPointF moved =
            clampedInto(bounds, m_state.drawingGesture().constrainedEndpoint(fixed, pointer, start.tool));
        (movesStart ? result.start : result.end) = CanvasLayout::normalizedPoint(moved, imageRect);
        return result;
    }
    case EditorTool::text: {
        const QRectF bounds = m_state.annotationInteractionRect(EditorTool::text, imageRect);
        // Only the x position matters: a text resize changes the box's width, and both points keep
        // the start's y.
        const double x = std::min(std::max(value.location.x(), bounds.left()), bounds.right());
        const bool hasArea = imageRect.width() > 0 && imageRect.height() > 0;
        const double nx = hasArea ? (x - imageRect.left()) / imageRect.width() : 0;
        const QRectF box = m_state.normalizedTextBoxRect(start, imageRect);
        // The minimum width of 80 points as an image fraction: 0.2 on a 400-point-wide image; the
        // floor of 1 keeps the divisor above zero.
        const double minimumWidth = textMinimumWidth / std::max(imageRect.width(), 1.0);
        double left = box.left();
        double right = box.right();
        // Leading handles move the left edge, stopping the minimum width short of the right edge;
        // every other handle moves the right edge, staying at least that far right of the left
        // edge.
        if (handle == AnnotationResizeHandle::textTopLeading || handle == AnnotationResizeHandle::textBottomLeading)
            left = std::min(nx, box.right() - minimumWidth);
        else
            right = std::max(nx, box.left() + minimumWidth);
        result.start = QPointF(left, start.start.y());
        result.end = QPointF(right, start.start.y());
        return result;
    }
    case EditorTool::rectangle:
    case EditorTool::ellipse:
    case EditorTool::pen:
    case EditorTool::crop:
        // For these tools the start stays put and only the end follows the pointer, clamped into
        // the image: a pointer at the image's right edge gives an end x of 1.
        result.end = CanvasLayout::normalizedPoint(clampedInto(imageRect, value.location), imageRect);
        return result;
    }
    // Reached only for a tool no case above lists; the start copy is returned unchanged.
    return result;
}

EditorAnnotation AnnotationMoveResize::translated(const EditorAnnotation& annotation, double dx, double dy)
{
    EditorAnnotation moved = annotation;
    const QPointF offset(dx, dy);
    moved.start += offset;
    moved.end += offset;
    // Stroke points, when present, move by the same offset as start and end.
    if (moved.points) {
        for (QPointF& point : *moved.points)
            point += offset;
    }
    return moved;
}

AnnotationBounds AnnotationMoveResize::boundsFor(const EditorAnnotation& annotation)
{
    const bool backgroundEnabled = m_state.backgroundEnabled();
    // Tools whose bounds do not depend on the image size get a default-constructed
    // AnnotationBounds.
    if (!AnnotationBounds::dependsOnImageSize(annotation.tool, backgroundEnabled))
        return {};
    return AnnotationBounds::forTool(annotation.tool, backgroundEnabled, m_state.canvasPadding(),
                                     m_state.imagePointSize());
}

EditorAnnotation AnnotationMoveResize::keptInside(EditorAnnotation annotation, const AnnotationBounds& bounds)
{
    // The extent comes from the stroke points when there are any, else from start and end.
    const bool usesPoints = annotation.points && !annotation.points->isEmpty();
    const QList<QPointF> corners = usesPoints ? *annotation.points : QList<QPointF>{annotation.start, annotation.end};
    double minX = corners.first().x(), maxX = minX;
    double minY = corners.first().y(), maxY = minY;
    for (const QPointF& point : corners) {
        minX = std::min(minX, point.x());
        maxX = std::max(maxX, point.x());
        minY = std::min(minY, point.y());
        maxY = std::max(maxY, point.y());
    }
    // Shifted back as a whole, so the shape keeps its form; clamped only where it is larger than
    // the bounds.
    double shiftX = 0, shiftY = 0;
    // The min side is tested first: minX -0.1 with bounds.minX 0 shifts right by 0.1. A shape
    // wider than the bounds is shifted only on the min side, and the clamping below trims the far
    // side.
    if (minX < bounds.minX)
        shiftX = bounds.minX - minX;
    else if (maxX > bounds.maxX)
        shiftX = bounds.maxX - maxX;
    if (minY < bounds.minY)
        shiftY = bounds.minY - minY;
    else if (maxY > bounds.maxY)
        shiftY = bounds.maxY - maxY;
    annotation = translated(annotation, shiftX, shiftY);
    // After the shift every point is clamped, which only moves points of a shape larger than the
    // bounds.
    annotation.start = bounds.clamped(annotation.start);
    annotation.end = bounds.clamped(annotation.end);
    if (annotation.points) {
        for (QPointF& point : *annotation.points)
            point = bounds.clamped(point);
    }
    return annotation;
}

EditorAnnotation AnnotationMoveResize::movedAnnotation(const EditorAnnotation& annotation, double dx, double dy,
                                                       bool allowUnboundedTextMove)
{
    const EditorAnnotation moved = translated(annotation, dx, dy);
    // Text is checked on the input, and when allowed it is returned moved but unclamped.
    if (allowUnboundedTextMove && annotation.tool == EditorTool::text)
        return moved;
    return keptInside(moved, boundsFor(annotation));
}

void AnnotationMoveResize::endAnnotationInteraction()
{
    if (const auto id = m_state.activeAnnotationEditID()) {
        m_state.log(QStringLiteral("drag end id=") + EditorAnnotation::shortID(*id) + QStringLiteral(" changed=")
                    + (m_state.activeAnnotationHasMutated() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // Every active field is cleared, also when no interaction was running, so the next drag event
    // starts a new interaction.
    m_state.setActiveAnnotationEditID(std::nullopt);
    m_state.setActiveAnnotationEditMode(std::nullopt);
    m_state.setActiveResizeHandle(std::nullopt);
    m_state.setActiveAnnotationStart(std::nullopt);
    m_state.setActiveGroupAnnotationStarts({});
    m_state.setActiveAnnotationHasMutated(false);
    m_lastPointerLocation.reset();
}

void AnnotationMoveResize::forceEndStaleAnnotationInteractionIfNeeded(const QString& reason)
{
    // Only in selection mode (no tool) with an interaction open; while the left button is still
    // down the drag may still be running, so nothing is ended.
    if (m_state.tool() || !m_state.activeAnnotationEditID())
        return;
    if (m_state.systemInput().isLeftMouseButtonPressed())
        return;
    m_state.log(QStringLiteral("force ending stale annotation interaction (") + reason + QLatin1Char(')'));
    endAnnotationInteraction();
}

bool AnnotationMoveResize::isEventForHostEditorWindow(const EditorEventWindow& window) const
{
    // The target is the host window number when set, else the key window; a missing or negative
    // target matches no event.
    const std::optional<qint64> target =
        m_state.hostWindowNumber() ? m_state.hostWindowNumber() : m_state.systemInput().keyWindowNumber();
    if (!target || *target < 0)
        return false;
    const std::optional<qint64> eventWindow =
        window.exists ? window.editorWindowNumber : m_state.systemInput().keyWindowNumber();
    return eventWindow && *eventWindow == *target;
}

void AnnotationMoveResize::handleFallbackActiveAnnotationDrag(const PointerDragEvent& event)
{
    // A running text move session takes the event first when it applies it.
    if (m_state.textMoveSession() && m_state.textMove().applyTextMoveSession(event.screenLocation))
        return;
    // Events from another window are ignored; events without a window go on.
    if (event.window.exists && !isEventForHostEditorWindow(event.window))
        return;
    // Skipped while a tool is active or the canvas gesture is delivering changes itself, so the
    // two paths do not both move the annotation.
    if (m_state.tool() || m_state.isCanvasDragGestureActive())
        return;
    if (!m_state.activeAnnotationEditID() || m_state.activeAnnotationEditMode() != AnnotationEditMode::move)
        return;
    if (!m_state.systemInput().isLeftMouseButtonPressed())
        return;
    const QRectF imageRect = m_state.latestCanvasImageRect();
    // Written as negated comparisons, so a NaN width or height also stops here.
    if (!(imageRect.width() > 0) || !(imageRect.height() > 0))
        return;
    // The first fallback event only sets the baseline for later steps.
    if (!m_lastPointerLocation) {
        m_lastPointerLocation = event.screenLocation;
        return;
    }
    // Measured from the last applied position: a 0.02-point step on a 500-point-wide image is
    // 0.00004 and is ignored, and the next step is measured from the same base.
    const double dx = (event.screenLocation.x() - m_lastPointerLocation->x()) / imageRect.width();
    const double dy = (event.screenLocation.y() - m_lastPointerLocation->y()) / imageRect.height();
    // Smaller steps add up until they count.
    if (std::abs(dx) <= fallbackThreshold && std::abs(dy) <= fallbackThreshold)
        return;
    m_lastPointerLocation = event.screenLocation;
    const QUuid activeID = *m_state.activeAnnotationEditID();
    if (!m_state.activeAnnotationHasMutated()) {
        m_state.pushUndoSnapshot();
        m_state.setActiveAnnotationHasMutated(true);
        if (const auto index = m_state.indexOfAnnotation(activeID))
            m_state.log(QStringLiteral("fallback drag mutate begin ") + m_state.annotations()[*index].label());
    }
    // A group move takes its IDs from the current selection, not from the keys of the group
    // starts.
    const QList<QUuid> ids =
        m_state.activeGroupAnnotationStarts().isEmpty()
            ? QList<QUuid>{activeID}
            : QList<QUuid>(m_state.selectedAnnotationIDs().cbegin(), m_state.selectedAnnotationIDs().cend());
    // Moves from the current annotations by the step, not from the start copies, so the fallback
    // works in increments.
    moveMembers(ids, [&](const EditorAnnotation& annotation) { return movedAnnotation(annotation, dx, dy, true); });
}

void AnnotationMoveResize::moveMembers(const QList<QUuid>& ids,
                                       const std::function<EditorAnnotation(const EditorAnnotation&)>& move)
{
    // IDs not found in the list are skipped, and the state is only written when at least one
    // annotation moved.
    QList<EditorAnnotation> annotations = m_state.annotations();
    bool changed = false;
    for (const QUuid& id : ids) {
        for (EditorAnnotation& annotation : annotations) {
            if (annotation.id == id) {
                annotation = move(annotation);
                changed = true;
                break;
            }
        }
    }
    if (changed)
        m_state.setAnnotations(annotations);
}
