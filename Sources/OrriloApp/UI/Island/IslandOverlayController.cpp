#include "UI/Island/IslandOverlayController.h"

IslandOverlayController::IslandOverlayController(AppSettings& settings, ScreenshotStore& store,
                                                 ScreenshotEditorManager& editorManager,
                                                 QuickLookPreviewController& quickLookPreviewController,
                                                 std::function<void()> onRequestFolderAccess, QObject* parent)
    : QObject(parent), m_settings(settings), m_store(store), m_editorManager(editorManager),
      m_quickLookPreviewController(quickLookPreviewController),
      m_onRequestFolderAccess(std::move(onRequestFolderAccess))
{
}

void IslandOverlayController::show(std::optional<quint32>) {}
