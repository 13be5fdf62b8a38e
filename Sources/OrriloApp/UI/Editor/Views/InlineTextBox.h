#pragma once

#include <QPlainTextEdit>

class EditorState;

// A plain box for typing a text annotation on the canvas until the canvas has its own: it holds the
// editor's inline text, takes the focus and selects all when a session opens, commits on Return
// or keypad Enter and cancels on Escape.
class InlineTextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    InlineTextBox(EditorState& state, QWidget* parent);

    // Places the box at the frame (canvas points) and brings its text and font up to date.
    void present(const QRectF& frame, const QFont& font, const QColor& color);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    EditorState& m_state;
    int m_servedSelectAllToken = -1;
    bool m_updating = false;
};
