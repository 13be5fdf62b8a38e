/*
 * A QPlainTextEdit tied to the editor state's inline text. Each edit the user makes is written to
 * the state, while present() pulls the state's text, font and colour into the box and places it. A
 * new select-all token in the state makes the box take the focus and select everything, once per
 * token. Return and keypad Enter commit, Escape cancels, and focus changes are reported to the
 * state.
 */
#include "UI/Editor/Views/InlineTextBox.h"

#include "UI/Editor/State/EditorState.h"

#include <QKeyEvent>
#include <QTimer>

InlineTextBox::InlineTextBox(EditorState& state, QWidget* parent) : QPlainTextEdit(parent), m_state(state)
{
    setObjectName(QStringLiteral("InlineTextBox"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setPlaceholderText(tr("Add text"));
    document()->setDocumentMargin(0);
    hide();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // present() raises m_updating while it copies the state's text in, so that copy is not
        // written back to the state.
        if (!m_updating)
            m_state.setInlineTextValue(toPlainText());
    });
}

void InlineTextBox::present(const QRectF& frame, const QFont& font, const QColor& color)
{
    m_updating = true;
    // Replacing text that already matches would move the cursor and clear the undo history while
    // the user types.
    if (toPlainText() != m_state.inlineTextValue())
        setPlainText(m_state.inlineTextValue());
    if (this->font() != font)
        setFont(font);
    // A translucent white box with an accent outline, in the text's colour.
    const QString style = QStringLiteral("QPlainTextEdit { background: rgba(255, 255, 255, 209); color: %1;"
                                         " border: 2px solid rgba(0, 122, 255, 242); }")
                              .arg(color.name(QColor::HexArgb));
    if (styleSheet() != style)
        setStyleSheet(style);
    m_updating = false;
    setGeometry(frame.toAlignedRect());
    show();
    // Each token is served once: later present() calls during the same session leave the user's
    // selection alone.
    if (m_servedSelectAllToken != m_state.inlineTextSelectAllToken()) {
        m_servedSelectAllToken = m_state.inlineTextSelectAllToken();
        // Deferred to the next turn, after the box has been placed and shown, so the focus lands
        // on a visible widget.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    }
}

void InlineTextBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Handled here and not passed on, so no line break is inserted; the modifiers are not
        // checked, so Shift+Return commits too.
        m_state.commitInlineTextIfNeeded(true);
        return;
    case Qt::Key_Escape:
        m_state.cancelInlineText();
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}

void InlineTextBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    m_state.setInlineTextFocused(true);
}

void InlineTextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_state.setInlineTextFocused(false);
}
