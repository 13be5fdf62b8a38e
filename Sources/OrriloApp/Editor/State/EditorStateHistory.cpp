// The undo history: whole snapshots of the file's bytes, the annotations and the background.
#include "Editor/State/EditorState.h"

#include "Editor/Export/EditorFileWriter.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

std::optional<EditorSnapshot> EditorState::captureSnapshot()
{
    const std::optional<QByteArray> bytes = m_fileBytes.read(m_document.fileURL());
    if (!bytes)
        return std::nullopt;
    EditorSnapshot snapshot;
    snapshot.imageData = *bytes;
    snapshot.annotations = m_document.annotations();
    snapshot.backgroundEnabled = m_document.backgroundEnabled();
    snapshot.backgroundAutoStyleEnabled = m_document.backgroundAutoStyleEnabled();
    snapshot.backgroundPresetID = m_document.selectedBackgroundPresetID();
    snapshot.canvasPadding = m_document.canvasPadding();
    snapshot.implicitBackgroundAmount = m_document.implicitBackgroundAmount();
    snapshot.implicitBackgroundEnabled = m_document.implicitBackgroundEnabled();
    snapshot.cornerRadius = m_document.contentCornerRadius();
    snapshot.shadowAmount = m_document.contentShadowAmount();
    return snapshot;
}

void EditorState::pushUndoSnapshot()
{
    std::optional<EditorSnapshot> snapshot = captureSnapshot();
    if (!snapshot)
        return;
    // The change that follows leaves the file as it is.
    snapshot->fileBytesLeft = snapshot->imageData;
    recordUndoSnapshot(*snapshot);
}

void EditorState::addAnnotation(const EditorAnnotation& annotation)
{
    pushUndoSnapshot();
    QList<EditorAnnotation> annotations = this->annotations();
    annotations.append(annotation);
    setAnnotations(annotations);
}

void EditorState::recordUndoSnapshot(const EditorSnapshot& snapshot)
{
    QList<EditorSnapshot>& undo = m_document.undoStack();
    undo.append(snapshot);
    if (undo.size() > undoLimit)
        undo.remove(0, undo.size() - undoLimit);
    m_document.redoStack().clear();
    m_document.markChanged();
}

bool EditorState::rewriteScreenshot(const QByteArray& data, QString* errorDescription)
{
    if (const std::optional<QString> refusal = m_writeCheck.refusal(m_document.fileURL())) {
        if (errorDescription)
            *errorDescription = *refusal;
        return false;
    }
    if (!writeImageData(data, m_document.fileURL(), errorDescription))
        return false;
    m_fileBytes.remember(data);
    return true;
}

void EditorState::notifySaved() { emit fileSaved(m_document.fileURL()); }

void EditorState::performUndo() { stepThroughHistory(m_document.undoStack(), m_document.redoStack()); }

void EditorState::performRedo() { stepThroughHistory(m_document.redoStack(), m_document.undoStack()); }

void EditorState::stepThroughHistory(QList<EditorSnapshot>& from, QList<EditorSnapshot>& to)
{
    if (from.isEmpty())
        return;
    // Without the current state there is nothing to step back to: keep both stacks as they are.
    std::optional<EditorSnapshot> current = captureSnapshot();
    if (!current)
        return;
    const EditorSnapshot entry = from.takeLast();
    const std::optional<QByteArray> left = restore(entry, current->imageData);
    if (!left) {
        from.append(entry);
        m_document.markChanged();
        return;
    }
    current->fileBytesLeft = *left;
    to.append(*current);
    m_document.markChanged();
}

std::optional<QByteArray> EditorState::restore(const EditorSnapshot& snapshot, const QByteArray& onDisk)
{
    // The file first: when it cannot take the snapshot's bytes, nothing else changes either. Bytes
    // that are no longer those the editor left are another program's, which stay.
    QByteArray left = onDisk;
    if (onDisk != snapshot.imageData) {
        if (onDisk != snapshot.fileBytesLeft) {
            SystemLog::log(
                QStringLiteral("Failed to restore editor snapshot: the file was changed by another program"));
        } else {
            QString error;
            if (!rewriteScreenshot(snapshot.imageData, &error)) {
                SystemLog::log(QStringLiteral("Failed to restore editor snapshot: ") + error);
                return std::nullopt;
            }
            left = snapshot.imageData;
            notifySaved();
        }
    }
    cancelInlineText();
    setDraftAnnotation(std::nullopt);
    setAnnotations(snapshot.annotations);
    // The switches' handlers may turn the background on and restyle it; the automatic switch goes
    // first and the stored values last, so the state ends exactly as recorded.
    setBackgroundAutoStyleEnabled(snapshot.backgroundAutoStyleEnabled);
    setBackgroundEnabled(snapshot.backgroundEnabled);
    setSelectedBackgroundPresetID(snapshot.backgroundPresetID);
    setCanvasPadding(snapshot.canvasPadding);
    setImplicitBackgroundAmount(snapshot.implicitBackgroundAmount);
    setImplicitBackgroundEnabled(snapshot.implicitBackgroundEnabled);
    setContentCornerRadius(snapshot.cornerRadius);
    setContentShadowAmount(snapshot.shadowAmount);
    return left;
}
