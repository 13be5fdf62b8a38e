/*
 * Holds the open-or-closed flags of the editor's panels and popovers, the file name being typed
 * and the transient status text; each setter stores only a value that differs.
 */
#pragma once

#include "Editor/State/EditorStatePart.h"

#include <QString>
#include <optional>

// Which panels and popovers are open, the file rename in progress, and the status text.
class EditorPanels : public EditorStatePart
{
public:
    using EditorStatePart::EditorStatePart;

    // Toggled by EditorState::toggleBackgroundInspector, where opening it also switches the
    // background on.
    bool showBackgroundInspector() const { return m_showBackgroundInspector; }
    void setShowBackgroundInspector(bool show) { assign(m_showBackgroundInspector, show); }
    bool showThicknessPopover() const { return m_showThicknessPopover; }
    // EditorState::syncToolbarContextPopovers forces this off whenever the toolbar shows no
    // thickness control.
    void setShowThicknessPopover(bool show) { assign(m_showThicknessPopover, show); }
    bool showColorPopover() const { return m_showColorPopover; }
    void setShowColorPopover(bool show) { assign(m_showColorPopover, show); }
    bool showTextColorPopover() const { return m_showTextColorPopover; }
    void setShowTextColorPopover(bool show) { assign(m_showTextColorPopover, show); }
    bool isRenamingFile() const { return m_isRenamingFile; }
    void setRenamingFile(bool renaming) { assign(m_isRenamingFile, renaming); }
    QString filenameDraft() const { return m_filenameDraft; }
    void setFilenameDraft(const QString& draft) { assign(m_filenameDraft, draft); }
    bool isFilenameFocused() const { return m_isFilenameFocused; }
    void setFilenameFocused(bool focused) { assign(m_isFilenameFocused, focused); }
    std::optional<QString> saveMessage() const { return m_saveMessage; }
    // None means no status text. flashSaveMessage sets it, and a single-shot timer clears it 1300
    // ms after the latest call.
    void setSaveMessage(const std::optional<QString>& message) { assign(m_saveMessage, message); }

private:
    bool m_showBackgroundInspector = false;
    bool m_showThicknessPopover = false;
    bool m_showColorPopover = false;
    bool m_showTextColorPopover = false;
    bool m_isRenamingFile = false;
    QString m_filenameDraft;
    bool m_isFilenameFocused = false;
    std::optional<QString> m_saveMessage;
};
