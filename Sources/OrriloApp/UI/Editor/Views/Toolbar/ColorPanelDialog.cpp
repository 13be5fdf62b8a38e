#include "UI/Editor/Views/Toolbar/ColorPanelDialog.h"

#include <QGuiApplication>
#include <QWindow>

ColorPanelDialog::ColorPanelDialog(QWidget* parent) : QColorDialog(parent)
{
    m_handOverLimit.setSingleShot(true);
    m_handOverLimit.setInterval(handOverMilliseconds);
    connect(&m_handOverLimit, &QTimer::timeout, this, &ColorPanelDialog::finishClosing);
}

void ColorPanelDialog::done(int result)
{
    m_result = result;
    if (m_closing)
        return;
    QWidget* target = m_keyboardTarget && isActiveWindow() ? m_keyboardTarget() : nullptr;
    if (!target) {
        QColorDialog::done(result);
        return;
    }
    QWidget* window = target->window();
    // A manager that hands the keyboard of a closing dialog on to a window of its own choosing
    // regardless takes the one it stands over.
    if (QWindow* panel = windowHandle())
        panel->setTransientParent(window->windowHandle());
    window->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    if (window->isActiveWindow()) {
        close(result);
        return;
    }
    m_closing = true;
    m_waitForKeyboard = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                [this, handle = window->windowHandle()](QWindow* focus) {
                                    if (focus && focus == handle)
                                        finishClosing();
                                });
    m_handOverLimit.start();
}

void ColorPanelDialog::finishClosing()
{
    if (!m_closing)
        return;
    m_closing = false;
    disconnect(m_waitForKeyboard);
    m_handOverLimit.stop();
    close(m_result);
}

void ColorPanelDialog::close(int result)
{
    QColorDialog::done(result);
    // Shown again, it belongs to no window in particular, as at first.
    if (QWindow* panel = windowHandle())
        panel->setTransientParent(nullptr);
}
