/*
 * Owns one editor window, shows and activates it on request, and turns the window's about-to-close
 * notice into a single closed signal.
 */
#include "UI/Editor/ScreenshotEditorWindowController.h"

#include "OrriloPlatform/Windows/WindowActivation.h"
#include "UI/Editor/ScreenshotEditorWindow.h"

ScreenshotEditorWindowController::ScreenshotEditorWindowController(std::unique_ptr<ScreenshotEditorWindow> window,
                                                                   QObject* parent)
    : QObject(parent), m_window(std::move(window))
{
    connect(m_window.get(), &ScreenshotEditorWindow::aboutToClose, this,
            &ScreenshotEditorWindowController::windowWillClose);
}

ScreenshotEditorWindowController::~ScreenshotEditorWindowController() = default;

void ScreenshotEditorWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    // Activation follows the platform's keyboard decision for a window the user opened.
    WindowActivation::followDecision(m_window.get(), KeyboardHolder::Situation::windowOpenedByUser);
}

void ScreenshotEditorWindowController::windowWillClose()
{
    // closed is emitted at most once, so the manager's removal and deleteLater run once even if
    // the window reports closing again.
    if (m_hasClosed)
        return;
    m_hasClosed = true;
    emit closed();
}
