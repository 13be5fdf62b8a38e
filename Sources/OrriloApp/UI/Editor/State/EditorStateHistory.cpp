// The undo history: whole snapshots of the file's bytes, the annotations and the background.
#include "UI/Editor/State/EditorState.h"

#include "UI/Editor/Export/EditorFileWriter.h"

#include "SystemLog.h"

std::optional<EditorSnapshot> EditorState::captureSnapshot()
{
    const std::optional<QByteArray> bytes = m_fileBytes.read(m_fileURL);
    if (!bytes)
        return std::nullopt;
    EditorSnapshot snapshot;
    snapshot.imageData = *bytes;
    snapshot.annotations = m_annotations;
    snapshot.backgroundEnabled = m_backgroundEnabled;
    snapshot.backgroundAutoStyleEnabled = m_backgroundAutoStyleEnabled;
    snapshot.backgroundPresetID = m_selectedBackgroundPresetID;
    snapshot.canvasPadding = m_canvasPadding;
    snapshot.implicitBackgroundAmount = m_implicitBackgroundAmount;
    snapshot.implicitBackgroundEnabled = m_implicitBackgroundEnabled;
    snapshot.cornerRadius = m_contentCornerRadius;
    snapshot.shadowAmount = m_contentShadowAmount;
    return snapshot;
}

void EditorState::pushUndoSnapshot()
{
    if (const std::optional<EditorSnapshot> snapshot = captureSnapshot())
        recordUndoSnapshot(*snapshot);
}

void EditorState::recordUndoSnapshot(const EditorSnapshot& snapshot)
{
    m_undoStack.append(snapshot);
    if (m_undoStack.size() > undoLimit)
        m_undoStack.remove(0, m_undoStack.size() - undoLimit);
    m_redoStack.clear();
    markChanged();
}

bool EditorState::rewriteScreenshot(const QByteArray& data, QString* errorDescription)
{
    if (!writeImageData(data, m_fileURL, errorDescription))
        return false;
    m_fileBytes.remember(data);
    return true;
}

void EditorState::notifySaved()
{
    if (m_onSave)
        m_onSave(m_fileURL);
}

void EditorState::performUndo()
{
    if (m_undoStack.isEmpty())
        return;
    // Without the current state there is nothing to redo to: keep both stacks as they are.
    const std::optional<EditorSnapshot> current = captureSnapshot();
    if (!current)
        return;
    const EditorSnapshot entry = m_undoStack.takeLast();
    m_redoStack.append(*current);
    if (!restore(entry)) {
        m_redoStack.removeLast();
        m_undoStack.append(entry);
    }
    markChanged();
}

void EditorState::performRedo()
{
    if (m_redoStack.isEmpty())
        return;
    const std::optional<EditorSnapshot> current = captureSnapshot();
    if (!current)
        return;
    const EditorSnapshot entry = m_redoStack.takeLast();
    m_undoStack.append(*current);
    if (!restore(entry)) {
        m_undoStack.removeLast();
        m_redoStack.append(entry);
    }
    markChanged();
}

bool EditorState::restore(const EditorSnapshot& snapshot)
{
    // The file first: when it cannot take the snapshot's bytes, nothing else changes either.
    const std::optional<QByteArray> onDisk = m_fileBytes.read(m_fileURL);
    const bool rewritten = !onDisk || *onDisk != snapshot.imageData;
    if (rewritten) {
        QString error;
        if (!rewriteScreenshot(snapshot.imageData, &error)) {
            SystemLog::log(QStringLiteral("Failed to restore editor snapshot: ") + error);
            return false;
        }
        notifySaved();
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
    return true;
}
