#pragma once

#include "Models/ScreenshotItem.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

// The file-name row's state and texts, apart from its widgets: what it shows for the selection,
// and the inline rename (begin, the typed name, commit, cancel, and the resets a selection change
// brings). The row is in single-item mode when exactly one item is selected and a selected item
// exists; only then can it rename.
class MetaRowModel
{
public:
    struct Inputs
    {
        std::optional<ScreenshotItem> selectedItem;
        int selectedCount = 0;
        int renameRequestToken = 0;
    };

    // What an update of the inputs did to the rename.
    enum class Change { none, renameBegan, renameEnded };

    Change setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    bool isSingleItemMode() const;
    bool isEditing() const { return m_isEditing; }
    // The rename field shows only while editing in single-item mode.
    bool showsRenameField() const { return m_isEditing && isSingleItemMode(); }
    QString draftName() const { return m_draftName; }
    void setDraftName(const QString& draftName) { m_draftName = draftName; }

    QString titleText() const;
    QString filenameTooltip() const;
    // "." and the selected file's extension as the file name spells it; empty without one.
    QString extensionLabel() const;
    // The capture time of the selected item in the locale's short time format; empty without one.
    QString timeText(const QLocale& locale = QLocale()) const;
    QString normalizedDraftName() const;

    // Enters renaming with the current file name (without its extension); false outside
    // single-item mode.
    bool beginRename();
    // Hands the cleaned name to `rename`; a success closes the field, a failure changes nothing.
    bool commit(const std::function<bool(const ScreenshotItem&, const QString&)>& rename);
    void cancel();

private:
    void reset();

    Inputs m_inputs;
    bool m_isEditing = false;
    QString m_draftName;
};
