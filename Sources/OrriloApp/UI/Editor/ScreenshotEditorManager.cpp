#include "UI/Editor/ScreenshotEditorManager.h"

#include "Services/AnalyticsTracker.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

ScreenshotEditorManager::ScreenshotEditorManager(AnalyticsTracker& analyticsTracker, QObject* parent)
    : QObject(parent), m_analyticsTracker(analyticsTracker)
{
}

ScreenshotEditorManager& ScreenshotEditorManager::shared()
{
    static auto* manager = new ScreenshotEditorManager(AnalyticsTracker::shared());
    return *manager;
}

QWidget* ScreenshotEditorManager::window(const QString& fileURL) const { return m_controllers.value(fileURL).window; }

void ScreenshotEditorManager::open(const QString& fileURL, SaveHandler onSave)
{
    auto it = m_controllers.find(fileURL);
    if (it != m_controllers.end() && it->window) {
        it->window->show();
        it->window->raise();
        it->window->activateWindow();
        return;
    }
    // The editor's canvas and tools come with the editor; the window is its frame.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Edit ") + QFileInfo(fileURL).fileName());
    window->resize(1080, 760);
    if (QScreen* screen = QApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    m_controllers.insert(fileURL, Entry{window, std::move(onSave)});
    window->show();
    window->raise();
    window->activateWindow();
}
