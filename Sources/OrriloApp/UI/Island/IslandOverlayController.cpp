#include "UI/Island/IslandOverlayController.h"

IslandOverlayController::IslandOverlayController(AppSettings& settings, ScreenshotStore& store,
                                                 std::function<void()> onRequestFolderAccess, QObject* parent)
    : QObject(parent), m_settings(settings), m_store(store), m_onRequestFolderAccess(std::move(onRequestFolderAccess))
{
}

void IslandOverlayController::show(std::optional<quint32>) {}
