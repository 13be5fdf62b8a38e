#pragma once

#include "Editor/Geometry/AnnotationBounds.h"
#include "Editor/Interaction/CanvasDragValue.h"
#include "Editor/Interaction/EditorEventWindow.h"
#include "Editor/Interaction/PointerDragEvent.h"
#include "Editor/Model/EditorAnnotation.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class EditorState;

// Moving and resizing annotations in selection mode. A drag that starts on an annotation moves it
// (with the rest of a multi-selection it belongs to); a drag on a handle of the single selected
// annotation resizes it. Every change is computed from copies taken when the interaction began and
// the drag's whole translation, and the first change records the one undo step of the drag.
//
// The application's mouse monitors finish what the canvas gesture leaves open: a release ends a
// stale interaction, and movements continue a move while the gesture delivers nothing.
class AnnotationMoveResize
{
public:
    static constexpr double dragThreshold = 0.5;
    static constexpr double textMinimumWidth = 80;

    explicit AnnotationMoveResize(EditorState& state) : m_state(state) {}

    // One change event of a drag handed to `annotation`, found at `annotationIndex`. The
    // annotation is taken by value: the state's list is replaced while this runs.
    void handleAnnotationDragChanged(const CanvasDragValue& value, EditorAnnotation annotation,
                                     qsizetype annotationIndex, const QRectF& imageRect);
    // A copy moved by (dx, dy) image fractions and kept inside its tool's bounds (text boxes, when
    // allowed, are not bounded). Changes no state.
    EditorAnnotation movedAnnotation(const EditorAnnotation& annotation, double dx, double dy,
                                     bool allowUnboundedTextMove);
    // Ends the interaction in progress, if any, and resets its fields.
    void endAnnotationInteraction();
    // Ends an interaction the gesture left open, once the left button is up (selection mode only).
    void forceEndStaleAnnotationInteractionIfNeeded(const QString& reason);
    // Continues a move by one pointer movement that the canvas gesture did not deliver. It moves by
    // the difference to the previous pointer position, so the annotation follows the pointer.
    void handleFallbackActiveAnnotationDrag(const PointerDragEvent& event);
    // Whether the event belongs to this editor's window.
    bool isEventForHostEditorWindow(const EditorEventWindow& window) const;

private:
    static EditorAnnotation translated(const EditorAnnotation& annotation, double dx, double dy);
    static EditorAnnotation keptInside(EditorAnnotation annotation, const AnnotationBounds& bounds);
    AnnotationBounds boundsFor(const EditorAnnotation& annotation);
    EditorAnnotation resized(const EditorAnnotation& start, const CanvasDragValue& value, const QRectF& imageRect);
    void moveMembers(const QList<QUuid>& ids, const std::function<EditorAnnotation(const EditorAnnotation&)>& move);

    EditorState& m_state;
    // The pointer's screen position at the press of the interaction's drag.
    QPointF m_pressScreenLocation;
    // The pointer's screen position at the last step of the interaction, from which the fallback
    // measures the next movement.
    std::optional<QPointF> m_lastPointerLocation;
};
