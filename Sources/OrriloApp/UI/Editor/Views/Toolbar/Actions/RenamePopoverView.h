#pragma once

#include <QLineEdit>
#include <QWidget>

class EditorState;
class QLabel;
class QPushButton;

// The rename popover's content: a title, the file-name field with the file's extension beside it,
// and Cancel and Save. Return in the field (or Save) renames the screenshot, Escape (or Cancel)
// closes the popover. It shows and writes the editor's file-name draft.
class RenamePopoverView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 240;
    static constexpr int padding = 10;
    static constexpr int spacing = 10;
    static constexpr int fieldHeight = 28;

    explicit RenamePopoverView(EditorState& state, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* extensionLabel() const { return m_extension; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    EditorState& m_state;
    QLineEdit* m_field = nullptr;
    QLabel* m_extension = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_focusApplied = false;
};
