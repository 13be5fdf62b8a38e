#pragma once

#include <QObject>
#include <functional>
#include <optional>

class AppSettings;
class QuickLookPreviewController;
class ScreenshotEditorManager;
class ScreenshotStore;

// The island's controller: shows the floating panel with the library on a display. The panel
// itself comes with the island; until then showing it changes nothing on screen.
class IslandOverlayController : public QObject
{
    Q_OBJECT

public:
    IslandOverlayController(AppSettings& settings, ScreenshotStore& store, ScreenshotEditorManager& editorManager,
                            QuickLookPreviewController& quickLookPreviewController,
                            std::function<void()> onRequestFolderAccess, QObject* parent = nullptr);

    void show(std::optional<quint32> preferredDisplayID);

private:
    AppSettings& m_settings;
    ScreenshotStore& m_store;
    ScreenshotEditorManager& m_editorManager;
    QuickLookPreviewController& m_quickLookPreviewController;
    std::function<void()> m_onRequestFolderAccess;
};
