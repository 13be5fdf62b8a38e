#include "UI/Island/IslandOverlayController.h"

#include "OrriloPlatform/Windows/QuickLookPanel.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotStore.h"
#include "UI/Island/IslandOverlayPresentationState.h"
#include "UI/Island/IslandPanel.h"
#include "UI/Island/IslandShortcut.h"
#include "Utilities/ScreenUtilities.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace {

// A text field keeps every key while it has the keyboard.
bool isTextInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

bool IslandOverlayController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow()) {
        m_lastActivatedWindow = static_cast<QWidget*>(watched);
        return false;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // The preview shows or goes: while it shows it keeps the island up.
        if (QuickLookPanel::sharedPanelExists() && watched == static_cast<QObject*>(QuickLookPanel::sharedPanel())
            && !QuickLookPanel::sharedPanel()->testAttribute(Qt::WA_DontShowOnScreen))
            previewShownChanged(event->type() == QEvent::Show);
        if (event->type() == QEvent::Hide && watched->isWidgetType())
            keyWindowHidden(static_cast<QWidget*>(watched));
        return false;
    }
    // Key presses are looked at once, on their way into a window, before any widget sees them.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    // Keys on their way into another of Orrilo's windows (an editor, the onboarding) belong to it,
    // even while the island shows or the pointer rests on it: Space typed into an editor's text
    // box is a space, not the island's preview. The preview the island opened is the exception:
    // while the pointer rests on the island its keys are the island's, so Space closes the preview
    // and hands the keyboard back to the island.
    const bool intoIsland = watched == static_cast<QObject*>(m_panel->windowHandle());
    const bool intoPreview = QuickLookPanel::sharedPanelExists()
                             && watched == static_cast<QObject*>(QuickLookPanel::sharedPanel()->windowHandle());
    if (!intoIsland && !intoPreview)
        return false;
    if (!m_panel->isVisible() || !((intoIsland && m_panel->isKeyWindow()) || m_isHovered))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    m_lastMonitoredKeyEvent = event;
    m_lastMonitoredKeyTimestamp = key->timestamp();
    return handleKeyEvent(key);
}

bool IslandOverlayController::handleKeyEvent(QKeyEvent* event)
{
    if (isTextInput(m_panel->focusWidget()))
        return false;
    const auto shortcut = IslandShortcuts::match(event->key(), event->modifiers());
    if (!shortcut)
        return false;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (*shortcut) {
    case IslandShortcut::rename:
        return handleRenameShortcut();
    case IslandShortcut::quickLook:
        return handleQuickLookShortcut();
    case IslandShortcut::undo:
        return handleUndoShortcut();
    case IslandShortcut::copy:
        // A copy the clipboard refused is logged by the clipboard; the key was the island's all the same.
        return handleSelectionAction([this] { m_store.copySelection(); });
    case IslandShortcut::edit:
        return handleEditShortcut();
    case IslandShortcut::reveal:
        return handleSelectionAction([this] { m_store.revealSelectionInFinder(); });
    case IslandShortcut::share:
        return handleSelectionAction([this] { m_store.shareSelection(); });
    case IslandShortcut::selectPrevious:
        return handleArrowShortcut(-1, shift);
    case IslandShortcut::selectNext:
        return handleArrowShortcut(+1, shift);
    case IslandShortcut::trash:
        return handleSelectionAction([this] { m_store.moveSelectedToTrash(); });
    }
    return false;
}

bool IslandOverlayController::handleSelectionAction(const std::function<void()>& action)
{
    if (m_store.selectedItems().isEmpty())
        return false;
    action();
    scheduleHideIfNeeded();
    return true;
}

bool IslandOverlayController::handleRenameShortcut()
{
    if (m_store.selectedItems().size() != 1 || !m_store.selectedItem())
        return false;
    if (isTextInput(m_panel->focusWidget()))
        return false;
    m_presentationState->setRenameRequestToken(m_presentationState->renameRequestToken() + 1);
    return true;
}

bool IslandOverlayController::handleQuickLookShortcut()
{
    if (QuickLookPanel::sharedPanelExists() && QuickLookPanel::sharedPanel()->isPanelVisible()) {
        QuickLookPanel* preview = QuickLookPanel::sharedPanel();
        const bool previewHeldKeyboard = preview->isActiveWindow();
        preview->orderOut();
        decideKeyboard(KeyboardHolder::Situation::previewClosed, previewHeldKeyboard || m_panel->isKeyWindow());
        return true;
    }
    const auto selected = m_store.selectedItem();
    if (!selected)
        return false;
    m_quickLookPreviewController.preview(selected->fileURL, libraryFileURLs());
    return true;
}

bool IslandOverlayController::handleUndoShortcut()
{
    if (!m_store.undoLastDeletion())
        return false;
    if (m_panel->isVisible()) {
        m_panel->orderFrontRegardless();
        scheduleHideIfNeeded();
    } else {
        const auto selected = m_store.selectedItem();
        show(selected && selected->sourceDisplayID ? selected->sourceDisplayID
                                                   : ScreenUtilities::displayID(ScreenUtilities::activeScreen()));
    }
    return true;
}

bool IslandOverlayController::handleEditShortcut()
{
    const auto selected = m_store.selectedItem();
    if (m_store.selectedItems().size() != 1 || !selected)
        return false;
    openEditor(*selected);
    scheduleHideIfNeeded();
    return true;
}

bool IslandOverlayController::handleArrowShortcut(int step, bool extendSelection)
{
    if (!m_store.moveSelection(step, extendSelection))
        return false;
    const auto selected = m_store.selectedItem();
    if (selected && QuickLookPanel::sharedPanelExists() && QuickLookPanel::sharedPanel()->isPanelVisible())
        m_quickLookPreviewController.syncSelection(selected->fileURL, libraryFileURLs());
    scheduleHideIfNeeded();
    return true;
}
