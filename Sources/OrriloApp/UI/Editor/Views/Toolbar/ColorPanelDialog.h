#pragma once

#include <QColorDialog>
#include <QMetaObject>
#include <QTimer>
#include <functional>

// The colour panel's dialog. When the user closes it (Escape, its close button) while it holds the
// keyboard, the keyboard goes first to the control the panel serves, and the dialog goes once that
// control's window holds it: a window manager hands the keyboard of a closing window to a window
// of its own choosing (the editor behind a popover that is still open), and leaves it alone once
// the closing window no longer has it.
class ColorPanelDialog : public QColorDialog
{
    Q_OBJECT

public:
    // The control that takes the keyboard back, or none.
    using KeyboardTarget = std::function<QWidget*()>;

    // The longest the dialog stays after a close while the desktop hands the keyboard over.
    static constexpr int handOverMilliseconds = 500;

    explicit ColorPanelDialog(QWidget* parent = nullptr);

    void setKeyboardTarget(KeyboardTarget target) { m_keyboardTarget = std::move(target); }

    void done(int result) override;

private:
    void finishClosing();
    void close(int result);

    KeyboardTarget m_keyboardTarget;
    bool m_closing = false;
    int m_result = Rejected;
    QMetaObject::Connection m_waitForKeyboard;
    QTimer m_handOverLimit;
};
