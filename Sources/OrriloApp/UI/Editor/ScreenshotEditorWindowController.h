#pragma once

#include <QObject>
#include <memory>

class ScreenshotEditorWindow;

// Drives one editor window: owns it (and through it the editor's state), shows it, and reports once
// when it is about to close.
class ScreenshotEditorWindowController : public QObject
{
    Q_OBJECT

public:
    explicit ScreenshotEditorWindowController(std::unique_ptr<ScreenshotEditorWindow> window,
                                              QObject* parent = nullptr);
    ~ScreenshotEditorWindowController() override;

    ScreenshotEditorWindow* window() const { return m_window.get(); }
    // Shows the window, brings it to the front and gives it the keyboard focus.
    void showWindow();
    // The window is about to close: emits `closed`, once.
    void windowWillClose();

signals:
    void closed();

private:
    std::unique_ptr<ScreenshotEditorWindow> m_window;
    bool m_hasClosed = false;
};
