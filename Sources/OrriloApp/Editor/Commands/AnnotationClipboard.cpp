/*
 * Copy stores the selected annotation in the editor state, paste reads it back and adds a shifted
 * copy, and delete removes the selected annotation from the list. The copied annotation, the paste
 * count, the selection and the undo stack all live in EditorState, so this class holds nothing but
 * the reference. Each command returns false, without touching the state, when it has nothing to
 * act on.
 */
#include "Editor/Commands/AnnotationClipboard.h"

#include "Editor/Geometry/AnnotationBounds.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/State/EditorState.h"

#include <algorithm>

bool AnnotationClipboard::copySelectedAnnotation()
{
    const std::optional<EditorAnnotation> selected = m_state.selectedAnnotation();
    if (!selected)
        return false;
    // Copying leaves the paste count as it is, so the next paste continues its offset from the
    // current count.
    m_state.setCopiedAnnotation(selected);
    return true;
}

bool AnnotationClipboard::pasteCopiedAnnotation()
{
    const std::optional<EditorAnnotation> copied = m_state.copiedAnnotation();
    if (!copied)
        return false;
    // The count rises before the offset is worked out, so the first paste is already one step away
    // from the original.
    m_state.setPasteCount(m_state.pasteCount() + 1);
    // Steps climb 1, 2, 3… and stop at 14. The third paste moves 0.048 of the image right and
    // 0.048 up. The fourteenth and every later paste move 0.224 each way and land on the same
    // spot.
    const int steps = std::min(m_state.pasteCount(), maximumPasteSteps);
    // Right of and above the copied annotation (y grows downwards).
    const EditorAnnotation copy = offsetAnnotationCopy(*copied, pasteStep * steps, -(pasteStep * steps));
    m_state.addAnnotation(copy);
    // The pasted copy ends up selected, with no tool active.
    m_state.selection().selectAnnotation(copy);
    m_state.setTool(std::nullopt);
    return true;
}

bool AnnotationClipboard::deleteSelectedAnnotation()
{
    // Two things can fail: nothing is selected, or the selected id is no longer in the list.
    // Either one returns before the undo snapshot, so the history is left as it was.
    const std::optional<QUuid> selectedID = m_state.selectedAnnotationID();
    if (!selectedID)
        return false;
    const std::optional<qsizetype> index = m_state.indexOfAnnotation(*selectedID);
    if (!index)
        return false;
    // The snapshot is taken before the list changes, so one undo brings the removed annotation
    // back.
    m_state.pushUndoSnapshot();
    QList<EditorAnnotation> annotations = m_state.annotations();
    const EditorAnnotation removed = annotations.takeAt(*index);
    m_state.setAnnotations(annotations);
    m_state.log(QStringLiteral("deleted ") + removed.label());
    m_state.selection().clearSelectedAnnotation();
    return true;
}

EditorAnnotation AnnotationClipboard::offsetAnnotationCopy(const EditorAnnotation& annotation, double dx, double dy)
{
    const bool backgroundEnabled = m_state.backgroundEnabled();
    // Only tools whose bounds depend on the image size get real bounds from the padding and image
    // size. Every other tool is clamped by a default-constructed AnnotationBounds.
    const AnnotationBounds bounds = AnnotationBounds::dependsOnImageSize(annotation.tool, backgroundEnabled)
                                        ? AnnotationBounds::forTool(annotation.tool, backgroundEnabled,
                                                                    m_state.canvasPadding(), m_state.imagePointSize())
                                        : AnnotationBounds();
    const QPointF offset(dx, dy);
    EditorAnnotation copy = annotation;
    copy.id = QUuid::createUuid();
    // Each end is clamped on its own. Moving a box whose end x is 0.95 by 0.1 clamps that end to
    // the edge while the start moves the full step, so the box gets narrower.
    copy.start = bounds.clamped(annotation.start + offset);
    copy.end = bounds.clamped(annotation.end + offset);
    if (copy.points) {
        for (QPointF& point : *copy.points)
            point = bounds.clamped(point + offset);
    }
    return copy;
}
