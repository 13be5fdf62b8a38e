/*
 * Holds the pointer-side state of one editor window: the chosen tool, the selection, the hover
 * position, the draft being drawn, and the bookkeeping of a move, resize or text move in progress.
 * Every setter stores through assign(), so an equal value is neither stored nor announced. The
 * setters that return a bool are the ones EditorState wraps with a handler. A tool change runs
 * toolDidChange, a selection change syncs the toolbar popovers, and the end of the drag gesture
 * can finish a stale move or resize.
 */
#pragma once

#include "Editor/Model/AnnotationEditMode.h"
#include "Editor/Model/AnnotationResizeHandle.h"
#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorTool.h"
#include "Editor/Model/TextMoveSession.h"
#include "Editor/State/EditorStatePart.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QUuid>
#include <optional>

// What the pointer does on the canvas: the tool, the selection, the hover point, and the drawing,
// moving and resizing in progress.
class EditorInteraction : public EditorStatePart
{
public:
    using EditorStatePart::EditorStatePart;

    // Having no tool is a valid state; EditorState::activePropertyTool then takes the style
    // controls from the selection instead.
    std::optional<EditorTool> tool() const { return m_tool; }
    bool setTool(std::optional<EditorTool> tool) { return assign(m_tool, tool); }

    std::optional<QUuid> selectedAnnotationID() const { return m_selectedAnnotationID; }
    bool setSelectedAnnotationID(std::optional<QUuid> id) { return assign(m_selectedAnnotationID, id); }
    // When this set has more than one member and no tool is chosen, activePropertyTool returns
    // none, so no stroke or fill controls show for a multiple selection.
    const QSet<QUuid>& selectedAnnotationIDs() const { return m_selectedAnnotationIDs; }
    bool setSelectedAnnotationIDs(const QSet<QUuid>& ids) { return assign(m_selectedAnnotationIDs, ids); }

    const std::optional<EditorAnnotation>& draftAnnotation() const { return m_draftAnnotation; }
    void setDraftAnnotation(const std::optional<EditorAnnotation>& draft) { assign(m_draftAnnotation, draft); }
    // toolDidChange empties these points whenever the tool is not the pen.
    const QList<QPointF>& draftPenPoints() const { return m_draftPenPoints; }
    void setDraftPenPoints(const QList<QPointF>& points) { assign(m_draftPenPoints, points); }

    std::optional<QPointF> hoverPointInCanvas() const { return m_hoverPointInCanvas; }
    void setHoverPointInCanvas(std::optional<QPointF> point) { assign(m_hoverPointInCanvas, point); }
    // On a switch to the text tool, toolDidChange shows the cross cursor only when this is set and
    // no text box is open.
    std::optional<QPointF> hoverPointInImageNormalized() const { return m_hoverPointInImageNormalized; }
    void setHoverPointInImageNormalized(std::optional<QPointF> point) { assign(m_hoverPointInImageNormalized, point); }

    // While a text move runs, ending the canvas drag gesture does not force-end a move or resize,
    // and a tool change ends the text move first.
    const std::optional<TextMoveSession>& textMoveSession() const { return m_textMoveSession; }
    void setTextMoveSession(const std::optional<TextMoveSession>& session) { assign(m_textMoveSession, session); }
    std::optional<QUuid> activeAnnotationEditID() const { return m_activeAnnotationEditID; }
    void setActiveAnnotationEditID(std::optional<QUuid> id) { assign(m_activeAnnotationEditID, id); }
    std::optional<AnnotationEditMode> activeAnnotationEditMode() const { return m_activeAnnotationEditMode; }
    void setActiveAnnotationEditMode(std::optional<AnnotationEditMode> mode)
    {
        assign(m_activeAnnotationEditMode, mode);
    }
    std::optional<AnnotationResizeHandle> activeResizeHandle() const { return m_activeResizeHandle; }
    void setActiveResizeHandle(std::optional<AnnotationResizeHandle> handle) { assign(m_activeResizeHandle, handle); }
    const std::optional<EditorAnnotation>& activeAnnotationStart() const { return m_activeAnnotationStart; }
    void setActiveAnnotationStart(const std::optional<EditorAnnotation>& start)
    {
        assign(m_activeAnnotationStart, start);
    }
    const QHash<QUuid, EditorAnnotation>& activeGroupAnnotationStarts() const { return m_activeGroupAnnotationStarts; }
    void setActiveGroupAnnotationStarts(const QHash<QUuid, EditorAnnotation>& starts)
    {
        assign(m_activeGroupAnnotationStarts, starts);
    }
    bool activeAnnotationHasMutated() const { return m_activeAnnotationHasMutated; }
    void setActiveAnnotationHasMutated(bool mutated) { assign(m_activeAnnotationHasMutated, mutated); }
    // Seconds, as the setter's parameter names it; 0 until a tap is stored.
    double lastCanvasTapTime() const { return m_lastCanvasTapTime; }
    void setLastCanvasTapTime(double seconds) { assign(m_lastCanvasTapTime, seconds); }
    QPointF lastCanvasTapPoint() const { return m_lastCanvasTapPoint; }
    void setLastCanvasTapPoint(const QPointF& point) { assign(m_lastCanvasTapPoint, point); }
    // With the next flag this gives one undo snapshot per slider drag. While adjusting,
    // lineWidthDidChange pushes a snapshot only until the captured flag is set; otherwise every
    // width change pushes one.
    bool isAdjustingLineWidth() const { return m_isAdjustingLineWidth; }
    void setAdjustingLineWidth(bool adjusting) { assign(m_isAdjustingLineWidth, adjusting); }
    bool capturedLineWidthUndoForCurrentDrag() const { return m_capturedLineWidthUndoForCurrentDrag; }
    void setCapturedLineWidthUndoForCurrentDrag(bool captured)
    {
        assign(m_capturedLineWidthUndoForCurrentDrag, captured);
    }
    bool isCanvasDragGestureActive() const { return m_isCanvasDragGestureActive; }
    // Returns whether it changed, so EditorState reacts only to the switch from active to
    // inactive.
    bool setCanvasDragGestureActive(bool active) { return assign(m_isCanvasDragGestureActive, active); }

private:
    std::optional<EditorTool> m_tool;
    std::optional<QUuid> m_selectedAnnotationID;
    QSet<QUuid> m_selectedAnnotationIDs;
    std::optional<EditorAnnotation> m_draftAnnotation;
    QList<QPointF> m_draftPenPoints;
    std::optional<QPointF> m_hoverPointInCanvas;
    std::optional<QPointF> m_hoverPointInImageNormalized;
    std::optional<TextMoveSession> m_textMoveSession;
    std::optional<QUuid> m_activeAnnotationEditID;
    std::optional<AnnotationEditMode> m_activeAnnotationEditMode;
    std::optional<AnnotationResizeHandle> m_activeResizeHandle;
    std::optional<EditorAnnotation> m_activeAnnotationStart;
    QHash<QUuid, EditorAnnotation> m_activeGroupAnnotationStarts;
    bool m_activeAnnotationHasMutated = false;
    double m_lastCanvasTapTime = 0;
    QPointF m_lastCanvasTapPoint;
    bool m_isAdjustingLineWidth = false;
    bool m_capturedLineWidthUndoForCurrentDrag = false;
    bool m_isCanvasDragGestureActive = false;
};
