/*
 * Keeps the list of existing file URLs that the shared preview panel shows, and the current index,
 * and serves both to the panel through the data source set in attach. preview and syncSelection
 * first filter the given list through takeExisting, then attach and reload. preview also brings
 * the panel to the front, while syncSelection acts only on a visible panel. reloadIfShowing and
 * preparePanel touch the panel alone.
 */
#include "Services/QuickLookPreviewController.h"

#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Windows/QuickLookPanel.h"

QuickLookPreviewController& QuickLookPreviewController::shared()
{
    // Allocated once and never deleted, so the data-source callbacks that capture this stay valid
    // for the whole run.
    static auto* controller = new QuickLookPreviewController;
    return *controller;
}

std::optional<QString> QuickLookPreviewController::previewItemAt(int index) const
{
    if (index < 0 || index >= m_previewURLs.size())
        return std::nullopt;
    return m_previewURLs[index];
}

bool QuickLookPreviewController::takeExisting(const QString& fileURL, const QStringList& fileURLs)
{
    QStringList existing;
    for (const QString& url : fileURLs)
        if (FileAttributes::exists(url))
            existing.append(url);
    // When none of the files exists, the previous list and index are kept and the caller does
    // nothing.
    if (existing.isEmpty())
        return false;
    m_previewURLs = existing;
    // A fileURL missing from the existing files gives indexOf -1, which is clamped to 0, so the
    // panel opens on the first existing file.
    m_currentIndex = std::max<int>(int(existing.indexOf(fileURL)), 0);
    return true;
}

void QuickLookPreviewController::attach()
{
    QuickLookPanel::sharedPanel()->setDataSource(
        {[this] { return numberOfPreviewItems(); }, [this](int index) { return previewItemAt(index); }});
}

void QuickLookPreviewController::preview(const QString& fileURL, const QStringList& fileURLs)
{
    if (!takeExisting(fileURL, fileURLs))
        return;
    QuickLookPanel* panel = QuickLookPanel::sharedPanel();
    if (!panel)
        return;
    attach();
    panel->makeKeyAndOrderFront();
    panel->setCurrentPreviewItemIndex(m_currentIndex);
    panel->reloadData();
}

void QuickLookPreviewController::syncSelection(const QString& fileURL, const QStringList& fileURLs)
{
    // Panel existence is checked before sharedPanel() is asked for visibility, so a panel that was
    // never made is left alone.
    if (!QuickLookPanel::sharedPanelExists() || !QuickLookPanel::sharedPanel()->isPanelVisible())
        return;
    if (!takeExisting(fileURL, fileURLs))
        return;
    attach();
    QuickLookPanel* panel = QuickLookPanel::sharedPanel();
    panel->reloadData();
    panel->setCurrentPreviewItemIndex(m_currentIndex);
}

void QuickLookPreviewController::reloadIfShowing(const QString& fileURL)
{
    if (!QuickLookPanel::sharedPanelExists())
        return;
    QuickLookPanel* panel = QuickLookPanel::sharedPanel();
    // Only the file on screen is reloaded; any other rewritten file waits until it is shown.
    if (panel->isPanelVisible() && panel->currentPath() == fileURL)
        panel->reloadData();
}

void QuickLookPreviewController::preparePanel()
{
    if (QuickLookPanel* panel = QuickLookPanel::sharedPanel())
        panel->prepareFirstShow();
}
