/*
 * Coalesces changes: stored fires on each change, while announce runs once per queued event-loop
 * call.
 */
#include "Editor/State/EditorStatePart.h"

void EditorStatePart::markChanged()
{
    emit stored();
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            announce();
        },
        Qt::QueuedConnection);
}
