#include "UI/Editor/ScreenshotEditorWindowController.h"

#include "UI/Editor/ScreenshotEditorWindow.h"

ScreenshotEditorWindowController::ScreenshotEditorWindowController(std::unique_ptr<ScreenshotEditorWindow> window,
                                                                   std::function<void()> onClose, QObject* parent)
    : QObject(parent), m_window(std::move(window)), m_onClose(std::move(onClose))
{
    connect(m_window.get(), &ScreenshotEditorWindow::aboutToClose, this,
            &ScreenshotEditorWindowController::windowWillClose);
}

ScreenshotEditorWindowController::~ScreenshotEditorWindowController() = default;

void ScreenshotEditorWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ScreenshotEditorWindowController::windowWillClose()
{
    if (!m_onClose)
        return;
    const std::function<void()> onClose = std::move(m_onClose);
    m_onClose = nullptr;
    onClose();
}
