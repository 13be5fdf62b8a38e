/*
 * Flags when the text box opens, closes or switches annotations, and signals that once per
 * announcement.
 */
#include "Editor/State/EditorInlineTextSession.h"

void EditorInlineTextSession::setAnchor(std::optional<QPointF> anchor)
{
    const bool wasOpen = m_anchor.has_value();
    // Moving an already open box changes the anchor but is not an opening change.
    if (assign(m_anchor, anchor) && wasOpen != anchor.has_value())
        m_openingChanged = true;
}

void EditorInlineTextSession::setEditingAnnotationID(std::optional<QUuid> id)
{
    if (assign(m_editingAnnotationID, id))
        m_openingChanged = true;
}

void EditorInlineTextSession::announce()
{
    EditorStatePart::announce();
    if (!m_openingChanged)
        return;
    m_openingChanged = false;
    emit openingChanged();
}
