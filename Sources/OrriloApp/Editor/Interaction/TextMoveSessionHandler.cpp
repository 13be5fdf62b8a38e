/*
 * Drags selected text annotations with a session kept in EditorState, so it lasts between pointer
 * events from any source. Starting needs selection mode, no other drag in progress, a selected
 * text annotation pressed near its box but off its resize handles, and a known window number. Each
 * step turns the pointer's screen movement since the last step into image fractions and moves
 * every session annotation that still exists. An undo snapshot is pushed only before the first
 * real movement. Ending clears the session and reports whether anything moved.
 */
#include "Editor/Interaction/TextMoveSessionHandler.h"

#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/State/EditorState.h"

#include <cmath>

namespace {

// Movements of this much or less, in screen points or in image fractions, are no movement.
constexpr double movementThreshold = 0.0001;

// The flag text used in the end-of-session log line.
QString word(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

bool TextMoveSessionHandler::beginTextMoveSessionIfNeeded(const QPointF& startLocation, const QRectF& imageRect)
{
    // A chosen tool means the editor is not in selection mode, so presses never start a move.
    if (m_state.tool())
        return false;
    // An existing session counts as started, so a second feed or a repeated press does not replace
    // it.
    if (m_state.textMoveSession())
        return true;
    // A move or resize drag already running on an annotation keeps the press.
    if (m_state.activeAnnotationEditID() || m_state.activeAnnotationEditMode())
        return false;
    const std::optional<QUuid> selectedID = m_state.selectedAnnotationID();
    if (!selectedID)
        return false;
    const std::optional<qsizetype> index = m_state.indexOfAnnotation(*selectedID);
    if (!index || m_state.annotations()[*index].tool != EditorTool::text)
        return false;
    const EditorAnnotation text = m_state.annotations()[*index];
    // A press on one of the text's resize handles is left to resizing.
    if (m_state.resizeHandleTarget(startLocation, text, imageRect))
        return false;
    // The start area is the hit rectangle grown by the class's margins, so a press a little
    // outside the text still grabs it.
    const QRectF startArea = RectGeometry::grownBy(m_state.annotationHitRect(text, imageRect),
                                                   startAreaHorizontalGrowth, startAreaVerticalGrowth);
    if (!RectGeometry::contains(startArea, startLocation))
        return false;
    // The host window's number is preferred, else the key window's. Apply compares against it, so
    // a missing or negative number starts nothing.
    const std::optional<qint64> windowNumber =
        m_state.hostWindowNumber() ? m_state.hostWindowNumber() : m_state.systemInput().keyWindowNumber();
    if (!windowNumber || *windowNumber < 0)
        return false;

    TextMoveSession session;
    const QSet<QUuid>& selected = m_state.selectedAnnotationIDs();
    // A text that is part of a multi-selection takes every selected annotation along, collected in
    // annotation order rather than the set's unordered order.
    if (selected.contains(text.id) && selected.size() >= 2) {
        for (const EditorAnnotation& annotation : m_state.annotations()) {
            if (selected.contains(annotation.id))
                session.annotationIDs.append(annotation.id);
        }
    } else {
        session.annotationIDs = {text.id};
    }
    session.hostWindowNumber = *windowNumber;
    // The session starts from the pointer's current screen position, not startLocation, because
    // startLocation is in canvas points and later steps arrive in screen points.
    session.lastScreenLocation = m_state.systemInput().mouseLocation();
    session.hasPushedUndo = false;
    session.startedFromSelectionRect = true;
    m_state.setTextMoveSession(session);
    m_state.log(QStringLiteral("text move session start ") + text.label() + QStringLiteral(" fromSelectionRect=true"));
    return true;
}

bool TextMoveSessionHandler::applyTextMoveSession(const QPointF& screenLocation)
{
    if (!m_state.textMoveSession())
        return false;
    TextMoveSession session = *m_state.textMoveSession();
    // Steps from another window are refused. Without a host window number, every step is taken.
    if (m_state.hostWindowNumber() && *m_state.hostWindowNumber() != session.hostWindowNumber)
        return false;
    const QRectF imageRect = m_state.latestCanvasImageRect();
    // Without an image size to scale by, nothing moves and the last location stays put. The
    // movement therefore accumulates until the size is known.
    if (!(imageRect.width() > 0) || !(imageRect.height() > 0))
        return true;
    const double dx = screenLocation.x() - session.lastScreenLocation.x();
    const double dy = screenLocation.y() - session.lastScreenLocation.y();
    // For example, dx 50 on an image 500 points wide gives fx 0.1.
    const double fx = dx / imageRect.width();
    const double fy = dy / imageRect.height();
    const bool belowThreshold = (std::abs(dx) <= movementThreshold && std::abs(dy) <= movementThreshold)
                                || (std::abs(fx) <= movementThreshold && std::abs(fy) <= movementThreshold);
    // Tiny movements advance the last location, so they are dropped rather than accumulated.
    if (belowThreshold) {
        session.lastScreenLocation = screenLocation;
        m_state.setTextMoveSession(session);
        return true;
    }
    QList<EditorAnnotation> annotations = m_state.annotations();
    QList<qsizetype> indexes;
    // Ids whose annotations were deleted during the drag are skipped.
    for (const QUuid& id : session.annotationIDs) {
        if (const auto index = m_state.indexOfAnnotation(id))
            indexes.append(*index);
    }
    if (indexes.isEmpty()) {
        // Everything it would move is gone: the session ends without a word, and without an undo
        // step that would change nothing.
        m_state.setTextMoveSession(std::nullopt);
        return true;
    }
    // The snapshot is taken before the first change, so undo restores the positions from before
    // the drag. Later steps reuse it.
    if (!session.hasPushedUndo) {
        m_state.pushUndoSnapshot();
        m_state.log(QStringLiteral("text move session mutate begin ids=")
                    + QString::number(session.annotationIDs.size()));
    }
    for (const qsizetype index : indexes)
        annotations[index] = m_state.moveResize().movedAnnotation(annotations[index], fx, fy, true);
    m_state.setAnnotations(annotations);
    session.lastScreenLocation = screenLocation;
    session.hasPushedUndo = true;
    m_state.setTextMoveSession(session);
    return true;
}

bool TextMoveSessionHandler::endTextMoveSession(const QString& reason)
{
    if (!m_state.textMoveSession())
        return false;
    // The session is copied before it is cleared, so the log line and the result can still read
    // it.
    const TextMoveSession session = *m_state.textMoveSession();
    m_state.log(QStringLiteral("text move session end reason=") + reason + QStringLiteral(" changed=")
                + word(session.hasPushedUndo) + QStringLiteral(" ids=") + QString::number(session.annotationIDs.size())
                + QStringLiteral(" fromSelectionRect=") + word(session.startedFromSelectionRect));
    m_state.setTextMoveSession(std::nullopt);
    // True only when at least one step moved annotations.
    return session.hasPushedUndo;
}
