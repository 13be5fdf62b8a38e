/*
 * Turns the canvas's press, drag and release into editor actions. Both changed and ended first
 * record the press once per drag and drop the whole drag if it began on the floating text bar.
 * They then branch on whether a tool is active. Without a tool, a drag goes, in order, to the
 * active move/resize interaction, a running text move, a resize handle of the sole selected
 * annotation, a new text move, or the topmost annotation under the press; the release ends those
 * sessions and handles double-click text editing and click selection. With a tool, each change
 * rebuilds a draft annotation in normalized image coordinates, and the release creates the
 * annotation, places inline text or applies a crop.
 */
#include "Editor/Interaction/DrawingGesture.h"

#include "Editor/Commands/CropCommand.h"
#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "Editor/Model/EditorColors.h"
#include "Editor/State/EditorState.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A freehand stroke keeps a point only this far (in image fractions) from the last one kept.
constexpr double penPointSpacing = 0.0015;
// A Shift-press on an annotation moves it only once the pointer has left this dead zone.
constexpr double shiftDeadZone = 1.5;
// A click this close outside the open text box still counts as inside it.
constexpr double inlineEditorSlack = 4;
// The crop draft draws with this fixed width and the system blue colour instead of the toolbar's
// width and colour; see shapeAnnotation.
constexpr double cropDraftLineWidth = 1.5;

// Clamps each axis on its own, so a point outside a corner lands on that corner; e.g. rect
// (0,0,100,50) with point (120,-5) gives (100,0).
QPointF clampedInto(const QRectF& rect, const QPointF& point)
{
    return QPointF(std::min(std::max(point.x(), rect.left()), rect.right()),
                   std::min(std::max(point.y(), rect.top()), rect.bottom()));
}

// Gives ±1 by the value's sign and whenZero for exactly zero, so an axis the drag did not move
// along still gets a direction.
double sign(double value, double whenZero) { return value > 0 ? 1 : value < 0 ? -1 : whenZero; }

// One decimal place, used only for the log line written at release.
QString formatted(double value) { return QString::asprintf("%.1f", value); }

} // namespace

// Reads the modifier keys held now; the static overload does the work, so tests can pass the
// modifiers directly.
QPointF DrawingGesture::constrainedEndpoint(const QPointF& start, const QPointF& current, EditorTool tool) const
{
    return constrainedEndpoint(start, current, tool, m_state.systemInput().modifierFlags());
}

QPointF DrawingGesture::constrainedEndpoint(const QPointF& start, const QPointF& current, EditorTool tool,
                                            Qt::KeyboardModifiers modifiers)
{
    // Without Shift the endpoint is left exactly as given, for every tool.
    if (!modifiers.testFlag(Qt::ShiftModifier))
        return current;
    const double dx = current.x() - start.x();
    const double dy = current.y() - start.y();
    switch (tool) {
    case EditorTool::line:
    case EditorTool::arrow: {
        // A zero-length drag has no direction to snap, so it is returned as is rather than passed
        // through atan2(0,0).
        if (dx == 0 && dy == 0)
            return current;
        const double step = std::numbers::pi / 4;
        // std::round takes halves away from zero.
        const double angle = std::round(std::atan2(dy, dx) / step) * step;
        // The snapped endpoint keeps the drag's length; e.g. dx=10, dy=4 gives atan2 ≈ 0.381 rad,
        // which is 0.484 steps, rounds to 0, so the end is (start.x+10.77, start.y).
        const double length = std::hypot(dx, dy);
        return QPointF(start.x() + length * std::cos(angle), start.y() + length * std::sin(angle));
    }
    case EditorTool::rectangle:
    case EditorTool::ellipse:
    case EditorTool::crop: {
        if (dx == 0 && dy == 0)
            return current;
        // The square takes the longer side; e.g. dx=30, dy=-10 gives side 30 and signs (+1,-1), so
        // the corner is (start.x+30, start.y-30).
        const double side = std::max(std::abs(dx), std::abs(dy));
        // When one axis is zero it borrows the other axis's sign: dx=0, dy=20 gives (+20,+20) and
        // dx=-5, dy=0 gives (-5,-5), a square along the diagonal.
        const double signX = sign(dx, dy >= 0 ? 1 : -1);
        const double signY = sign(dy, dx >= 0 ? 1 : -1);
        return QPointF(start.x() + side * signX, start.y() + side * signY);
    }
    case EditorTool::pen:
    case EditorTool::text:
        return current;
    }
    // Reached only for a tool value the switch does not list.
    return current;
}

// Both points are clamped into the tool's interaction bounds, and the current point is clamped
// before the Shift constraint is applied, so the constraint works on an in-bounds point. It is
// clamped again afterwards, because a square or snapped line can reach past the bounds; the bounds
// then win over the exact constraint.
DrawingGesture::DragPoints DrawingGesture::dragPoints(EditorTool tool, const CanvasDragValue& value,
                                                      const QRectF& imageRect)
{
    const QRectF bounds = m_state.annotationInteractionRect(tool, imageRect);
    const QPointF start = clampedInto(bounds, value.startLocation);
    const QPointF current = clampedInto(bounds, constrainedEndpoint(start, clampedInto(bounds, value.location), tool));
    return {start, current};
}

// Callers pass normalized image points. Only shape tools take the toolbar's fill settings, every
// other tool gets no fill, and a crop draft swaps in its own colour and width.
EditorAnnotation DrawingGesture::shapeAnnotation(EditorTool tool, const QPointF& start, const QPointF& end) const
{
    EditorAnnotation annotation;
    annotation.tool = tool;
    annotation.start = start;
    annotation.end = end;
    annotation.color = m_state.selectedColor();
    annotation.lineWidth = m_state.lineWidth();
    annotation.fillEnabled = false;
    annotation.fillOpacity = 0;
    if (EditorTools::isShapeTool(tool)) {
        annotation.fillEnabled = m_state.shapeFillEnabled();
        annotation.fillOpacity = m_state.shapeFillOpacity();
    } else if (tool == EditorTool::crop) {
        annotation.color = EditorColors::systemBlue();
        annotation.lineWidth = cropDraftLineWidth;
    }
    return annotation;
}

// Requires at least one draft point, since first() and last() need one: drawingChanged appends
// before calling it and finishShape returns early on an empty list.
EditorAnnotation DrawingGesture::penAnnotation() const
{
    const QList<QPointF>& points = m_state.draftPenPoints();
    EditorAnnotation annotation = shapeAnnotation(EditorTool::pen, points.first(), points.last());
    annotation.points = points;
    return annotation;
}

// Tested at the drag's start location; a bar exists only while there is an open text box or a
// selected text annotation to place it by.
bool DrawingGesture::startsOnFloatingTextMenu(const CanvasDragValue& value, const QRectF& imageRect,
                                              const QSizeF& canvasSize)
{
    const std::optional<QRectF> menu = m_state.inlineText().floatingTextMenuFrame(imageRect, canvasSize);
    return menu && RectGeometry::contains(*menu, value.startLocation);
}

// Dereferences the inline text anchor, so callers check that a box is open first. The frame is
// grown by 4 points on every side, so a click just off its edge still counts as inside.
bool DrawingGesture::isInsideInlineTextEditor(const QPointF& location, const QRectF& imageRect,
                                              const QSizeF& canvasSize)
{
    const QRectF frame = m_state.inlineText().inlineTextEditorFrame(*m_state.inlineTextAnchor(), imageRect, canvasSize);
    return RectGeometry::contains(RectGeometry::grownBy(frame, inlineEditorSlack, inlineEditorSlack), location);
}

void DrawingGesture::notePress(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize)
{
    // The first event of a drag has a start location not yet noted; later events of the same drag
    // repeat it and change nothing. Because ended and cancelled reset m_pressLocation, a new drag
    // starting at the very same point is still noted afresh.
    if (m_pressLocation == value.startLocation)
        return;
    m_pressLocation = value.startLocation;
    const QSizeF translation = value.translation();
    // The screen point of the press is the pointer now minus the drag so far; e.g. mouse (500,300)
    // after a translation of (20,-10) gives (480,310).
    m_pressScreenLocation = m_state.systemInput().mouseLocation() - QPointF(translation.width(), translation.height());
    m_pressedOnFloatingTextMenu = startsOnFloatingTextMenu(value, imageRect, canvasSize);
}

// Text move sessions take screen points, so a canvas drag is turned back into one here from the
// noted press.
QPointF DrawingGesture::pointerScreenLocation(const CanvasDragValue& value) const
{
    // Canvas points and screen points have one scale.
    const QSizeF translation = value.translation();
    return m_pressScreenLocation + QPointF(translation.width(), translation.height());
}

// The change handler

void DrawingGesture::changed(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize)
{
    notePress(value, imageRect, canvasSize);
    // A press on the floating text bar gives the whole drag to the bar; the canvas neither draws
    // nor selects.
    if (m_pressedOnFloatingTextMenu)
        return;
    if (const std::optional<EditorTool> tool = m_state.tool())
        drawingChanged(*tool, value, imageRect);
    else
        selectionModeChanged(value, imageRect);
}

void DrawingGesture::selectionModeChanged(const CanvasDragValue& value, const QRectF& imageRect)
{
    AnnotationMoveResize& moveResize = m_state.moveResize();
    TextMoveSessionHandler& textMove = m_state.textMove();
    // An interaction already under way keeps the annotation it grabbed, even when the pointer now
    // lies over another one.
    if (const auto activeID = m_state.activeAnnotationEditID()) {
        if (const auto index = m_state.indexOfAnnotation(*activeID)) {
            moveResize.handleAnnotationDragChanged(value, m_state.annotations()[*index], *index, imageRect);
            return;
        }
    }
    // If the running text move does not take the drag, handling falls through to the later cases.
    if (m_state.textMoveSession() && textMove.applyTextMoveSession(pointerScreenLocation(value)))
        return;
    // Resize handles win over moving only with exactly one selected annotation, and the handle is
    // tested at the press, not at the current pointer.
    if (m_state.selectedAnnotationIDs().size() == 1 && m_state.selectedAnnotationID()) {
        if (const auto index = m_state.indexOfAnnotation(*m_state.selectedAnnotationID())) {
            const EditorAnnotation selected = m_state.annotations()[*index];
            if (m_state.resizeHandleTarget(value.startLocation, selected, imageRect)) {
                moveResize.handleAnnotationDragChanged(value, selected, *index, imageRect);
                return;
            }
        }
    }
    if (textMove.beginTextMoveSessionIfNeeded(value.startLocation, imageRect)) {
        textMove.applyTextMoveSession(pointerScreenLocation(value));
        return;
    }
    // The annotation is chosen at the press location, so a drag that began on it keeps moving it
    // wherever the pointer goes.
    const std::optional<EditorAnnotation> hit = m_state.topmostAnnotation(value.startLocation, imageRect);
    if (!hit)
        return;
    const std::optional<qsizetype> index = m_state.indexOfAnnotation(hit->id);
    if (!index)
        return;
    const QSizeF translation = value.translation();
    // A Shift-press that has moved at most 1.5 points on both axes starts no move and is left to
    // the release, where a click toggles the selection; e.g. a translation of (1,1.2) waits, (2,0)
    // moves. Once an interaction is active, the dead zone no longer applies.
    if (m_state.systemInput().modifierFlags().testFlag(Qt::ShiftModifier) && !m_state.activeAnnotationEditID()
        && std::abs(translation.width()) <= shiftDeadZone && std::abs(translation.height()) <= shiftDeadZone)
        return;
    moveResize.handleAnnotationDragChanged(value, *hit, *index, imageRect);
}

void DrawingGesture::drawingChanged(EditorTool tool, const CanvasDragValue& value, const QRectF& imageRect)
{
    // A move or resize left open would otherwise keep running beside the new draft.
    if (m_state.activeAnnotationEditID()) {
        m_state.log(QStringLiteral("clearing stale active annotation interaction before drawing"));
        m_state.moveResize().endAnnotationInteraction();
    }
    // The selection is cleared only while no draft exists yet, that is at the drag's first change.
    if (!m_state.draftAnnotation())
        m_state.selection().clearSelectedAnnotation();
    const DragPoints points = dragPoints(tool, value, imageRect);
    const QPointF start = CanvasLayout::normalizedPoint(points.start, imageRect);
    const QPointF current = CanvasLayout::normalizedPoint(points.current, imageRect);
    switch (tool) {
    // Text places nothing while dragging; the box opens at the release in drawingEnded.
    case EditorTool::text:
        return;
    case EditorTool::pen: {
        QList<QPointF> penPoints = m_state.draftPenPoints();
        // The stroke begins at the clamped press point, then keeps a new point only when it lies
        // more than 0.0015 of the image from the last kept one; e.g. after (0.100,0.100),
        // (0.101,0.100) is dropped and (0.102,0.100) is kept.
        if (penPoints.isEmpty())
            penPoints.append(start);
        if (QLineF(current, penPoints.last()).length() > penPointSpacing)
            penPoints.append(current);
        m_state.setDraftPenPoints(penPoints);
        // The draft is rebuilt from the whole point list on every event, so the preview always
        // shows the full stroke so far.
        m_state.setDraftAnnotation(penAnnotation());
        return;
    }
    case EditorTool::rectangle:
    case EditorTool::ellipse:
    case EditorTool::line:
    case EditorTool::arrow:
    case EditorTool::crop:
        m_state.setDraftAnnotation(shapeAnnotation(tool, start, current));
        return;
    }
}

// The end handler

void DrawingGesture::ended(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize)
{
    // A click with no movement may reach ended without any changed event, so the press is noted
    // here too, and its flag is read before the press record is reset.
    notePress(value, imageRect, canvasSize);
    const bool onMenu = m_pressedOnFloatingTextMenu;
    // Reset at every release, so the next drag is noted as new even if it starts at the same
    // point.
    m_pressLocation.reset();
    if (onMenu)
        return;
    const std::optional<EditorTool> tool = m_state.tool();
    m_state.log(QStringLiteral("canvas gesture ended at (") + formatted(value.location.x()) + QLatin1Char(',')
                + formatted(value.location.y()) + QStringLiteral(") tool=")
                + (tool ? toRawValue(*tool) : QStringLiteral("none")));
    if (tool)
        drawingEnded(*tool, value, imageRect, canvasSize);
    else
        selectionModeEnded(value, imageRect, canvasSize);
}

// Clears only the press record and the draft; nothing is created or committed.
void DrawingGesture::cancelled()
{
    m_pressLocation.reset();
    m_state.setDraftAnnotation(std::nullopt);
    m_state.setDraftPenPoints({});
}

void DrawingGesture::selectionModeEnded(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize)
{
    if (m_state.textMoveSession()) {
        // Read before the session ends. A text move that moved nothing falls through, so the press
        // still counts as a click.
        const bool moved = m_state.textMoveSession()->hasPushedUndo;
        m_state.textMove().endTextMoveSession(QStringLiteral("gestureEnded"));
        if (moved)
            return;
    }
    // A move or resize that changed the annotation ends here, without any click selection.
    if (m_state.activeAnnotationEditID() && m_state.activeAnnotationHasMutated()) {
        m_state.moveResize().endAnnotationInteraction();
        return;
    }
    // A release outside the open box commits its text and keeps the current tool, passing false.
    if (m_state.inlineTextAnchor() && !isInsideInlineTextEditor(value.location, imageRect, canvasSize)) {
        m_state.log(QStringLiteral("text commit via outside click (tool nil)"));
        m_state.commitInlineTextIfNeeded(false);
    }
    const QSizeF translation = value.translation();
    const double distance = std::hypot(translation.width(), translation.height());
    const double now = m_state.systemInput().now();
    const std::optional<EditorAnnotation> hit = m_state.topmostAnnotation(value.location, imageRect);
    // A double click is a release within 2 points of its press, less than 0.35 s after the last
    // recorded tap and within 8 points of it; e.g. two taps 0.2 s and 5 points apart qualify, 0.4
    // s apart do not.
    const bool isDoubleClick = distance <= clickTolerance && now - m_state.lastCanvasTapTime() < doubleClickSeconds
                               && QLineF(value.location, m_state.lastCanvasTapPoint()).length() <= doubleClickDistance;
    // Double-click editing applies only to text annotations, and only when no box is open at this
    // point.
    if (!m_state.inlineTextAnchor() && isDoubleClick && hit && hit->tool == EditorTool::text) {
        m_state.log(QStringLiteral("double click text edit ") + hit->label());
        m_state.inlineText().beginInlineTextEditing(*hit);
        // A third click does not make another double click.
        m_state.setLastCanvasTapTime(0);
        m_state.moveResize().endAnnotationInteraction();
        return;
    }
    // Only clicks become the tap remembered for the next double click; a drag resets the time to
    // 0, so a click right after a drag is never a double click.
    if (distance <= clickTolerance) {
        m_state.setLastCanvasTapTime(now);
        m_state.setLastCanvasTapPoint(value.location);
    } else {
        m_state.setLastCanvasTapTime(0);
    }
    // Every release that reaches this point ends as a click at the release point, then the
    // move/resize interaction is closed.
    m_state.selection().handleCanvasClick(value.location, imageRect);
    m_state.moveResize().endAnnotationInteraction();
}

void DrawingGesture::drawingEnded(EditorTool tool, const CanvasDragValue& value, const QRectF& imageRect,
                                  const QSizeF& canvasSize)
{
    // A move or resize left open from selection mode would otherwise outlive the switch to a tool.
    if (m_state.activeAnnotationEditID()) {
        m_state.log(QStringLiteral("clearing stale active annotation interaction before click handling"));
        m_state.moveResize().endAnnotationInteraction();
    }
    if (tool == EditorTool::text) {
        // With no box open, the release opens one at its own location, clamped into the range text
        // may occupy.
        if (!m_state.inlineTextAnchor()) {
            m_state.log(QStringLiteral("begin inline text placement"));
            InlineTextEditing& inlineText = m_state.inlineText();
            inlineText.beginInlineText(
                inlineText.clampedTextNormalized(CanvasLayout::normalizedPoint(value.location, imageRect)));
            return;
        }
        // A release inside the open box leaves it open for typing.
        if (isInsideInlineTextEditor(value.location, imageRect, canvasSize))
            return;
        m_state.log(QStringLiteral("text commit via outside click"));
        // A release outside the box commits it and returns to the select tool, passing true.
        m_state.commitInlineTextIfNeeded(true);
        return;
    }
    // The points are computed again from the release value, so the final shape follows the same
    // clamping and Shift rules as the draft.
    finishShape(tool, dragPoints(tool, value, imageRect), imageRect);
    // Whatever the outcome, the draft goes.
    m_state.setDraftAnnotation(std::nullopt);
    m_state.setDraftPenPoints({});
}

void DrawingGesture::finishShape(EditorTool tool, const DragPoints& points, const QRectF& imageRect)
{
    // A non-pen drag of at most 2 canvas points, measured before normalizing, is a click: it
    // creates nothing and only clears the selection.
    if (tool != EditorTool::pen && QLineF(points.start, points.current).length() <= clickTolerance) {
        m_state.selection().clearSelectedAnnotation();
        return;
    }
    const QPointF start = CanvasLayout::normalizedPoint(points.start, imageRect);
    const QPointF end = CanvasLayout::normalizedPoint(points.current, imageRect);
    // A crop leaves the annotations alone, hands both normalized corners to the crop command and
    // returns to the select tool.
    if (tool == EditorTool::crop) {
        // The crop records its own undo step, and only when it changes the file.
        m_state.crop().applyCrop(start, end);
        m_state.setTool(std::nullopt);
        m_state.requestCursor(Qt::ArrowCursor);
        return;
    }
    EditorAnnotation created;
    // A pen stroke is built from the draft points, not the release point; a pen click that never
    // moved has no points and creates nothing.
    if (tool == EditorTool::pen) {
        if (m_state.draftPenPoints().isEmpty()) {
            m_state.selection().clearSelectedAnnotation();
            return;
        }
        created = penAnnotation();
    } else {
        created = shapeAnnotation(tool, start, end);
    }
    // The new annotation becomes the sole selection. Shape tools return to the select tool, while
    // the pen stays active for further strokes.
    m_state.addAnnotation(created);
    m_state.log(QStringLiteral("created ") + created.label());
    m_state.selection().selectAnnotation(created);
    if (tool != EditorTool::pen) {
        m_state.setTool(std::nullopt);
        m_state.requestCursor(Qt::ArrowCursor);
    }
}
