/*
 * Keeps one editor window controller per file path. Opening a path that is already open only
 * brings its window forward. Opening a new path queues removal of stale temporaries on a
 * background queue, builds the state and window, styles and places the window, and wraps it in a
 * controller. Signals keep the map current: a close removes the controller and deletes it later, a
 * rename files it under the new path, and the controller's destruction reports the release. The
 * followed appearance is applied to each new window and reapplied to all windows when the
 * desktop's look changes.
 */
#include "UI/Editor/ScreenshotEditorManager.h"

#include "Editor/Document/EditorTemporaryFiles.h"
#include "Editor/State/EditorState.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/Screens.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "UI/Common/AppearancePalette.h"
#include "UI/Editor/EditorWindowPlacement.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "Utilities/ScreenUtilities.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

ScreenshotEditorManager::ScreenshotEditorManager(EditorServices services, std::function<void()> onEditorReleased,
                                                 QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_onEditorReleased(std::move(onEditorReleased))
{
}

ScreenshotEditorManager::~ScreenshotEditorManager()
{
    // The map is emptied before any deletion, and the set deletes each controller once even if it
    // were filed under more than one path.
    const QList<ScreenshotEditorWindowController*> controllers = m_controllers.values();
    m_controllers.clear();
    qDeleteAll(QSet<ScreenshotEditorWindowController*>(controllers.cbegin(), controllers.cend()));
}

void ScreenshotEditorManager::followAppearance(Appearance& appearance)
{
    // Drops only this manager's connections to the previous appearance, so two appearances never
    // drive the windows at once.
    if (m_appearance)
        m_appearance->disconnect(this);
    m_appearance = &appearance;
    connect(&appearance, &Appearance::effectiveAppearanceChanged, this, &ScreenshotEditorManager::applyAppearanceToAll);
    connect(&appearance, &Appearance::accessibilityDisplayOptionsChanged, this,
            &ScreenshotEditorManager::applyAppearanceToAll);
    // Restyles the windows already open right away, not just on the next change.
    applyAppearanceToAll();
}

void ScreenshotEditorManager::applyAppearance(QWidget* window) const
{
    // Until an appearance is followed, windows keep their default palette.
    if (m_appearance && window)
        window->setPalette(AppearancePalette::forAppearance(m_appearance->isDark(), m_appearance->increaseContrast()));
}

void ScreenshotEditorManager::applyAppearanceToAll() const
{
    for (ScreenshotEditorWindowController* controller : m_controllers)
        applyAppearance(controller->window());
}

void ScreenshotEditorManager::waitForTemporaryCleanUp() const
{
    // Blocks on an empty task queued after the clean-ups asked for so far. Before the first open
    // there is no queue and nothing to wait for.
    if (m_cleanUpQueue)
        m_cleanUpQueue->sync([] {});
}

ScreenshotEditorWindowController* ScreenshotEditorManager::controller(const QString& fileURL) const
{
    // Null for a path that has no open window.
    return m_controllers.value(fileURL);
}

void ScreenshotEditorManager::removeController(ScreenshotEditorWindowController* controller)
{
    // Every key mapped to the controller is erased, whatever path it is filed under now.
    for (auto it = m_controllers.begin(); it != m_controllers.end();) {
        if (it.value() == controller)
            it = m_controllers.erase(it);
        else
            ++it;
    }
}

void ScreenshotEditorManager::place(ScreenshotEditorWindow& window, const std::optional<QRect>& openedFrom)
{
    const QSize preferred(ScreenshotEditorWindow::contentWidth, ScreenshotEditorWindow::contentHeight);
    const QList<QScreen*> screens = Screens::all();
    // With no screens the window only gets the preferred size, and its position is left to the
    // window system.
    if (screens.isEmpty()) {
        window.resize(preferred);
        return;
    }
    QList<QRect> frames;
    for (const QScreen* screen : screens)
        frames.append(screen->geometry());
    // The screen is chosen from the frame the editor was opened from, else from the pointer. The
    // main screen's index is the last fallback, clamped to 0 when indexOf gives -1.
    const int index = EditorWindowPlacement::screenIndex(frames, openedFrom, Screens::pointerLocation(),
                                                         std::max(0, int(screens.indexOf(Screens::main()))));
    // Fits the preferred size into the screen's free area with the assumed decoration, and may
    // lower the minimum content size on a small screen.
    const EditorWindowPlacement placement =
        EditorWindowPlacement::inside(ScreenUtilities::availableArea(*screens.at(index)), preferred,
                                      EditorRootView::minimumContentSize, EditorWindowPlacement::assumedDecoration);
    window.setMinimumContentSize(placement.minimumContentSize);
    window.resize(placement.contentSize);
    window.move(placement.framePosition);
}

void ScreenshotEditorManager::open(const QString& fileURL, const QObject* receiver, SaveHandler onSave,
                                   std::optional<QRect> openedFrom)
{
    // A path that is already open keeps its window and its first handler; this call's receiver and
    // onSave are ignored.
    if (ScreenshotEditorWindowController* existing = m_controllers.value(fileURL)) {
        existing->showWindow();
        return;
    }

    // What an interrupted crop or undo left beside the file goes, and so does what an interrupted
    // download left in the Downloads folder; the editor's own temporaries are too new to be taken.
    QStringList folders{QFileInfo(fileURL).path()};
    // The downloads folder is added only when it is set and differs from the file's folder, so no
    // folder is scanned twice.
    if (!m_services.downloadsFolder.isEmpty() && !folders.contains(m_services.downloadsFolder))
        folders.append(m_services.downloadsFolder);
    if (!m_cleanUpQueue)
        m_cleanUpQueue = std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.EditorCleanUp"));
    // The folder list is copied into the task, which runs off the GUI thread.
    m_cleanUpQueue->async([folders] {
        for (const QString& folder : folders)
            EditorTemporaryFiles::removeStale(folder);
    });

    auto state = std::make_unique<EditorState>(fileURL, m_services);
    // A raw pointer to the state is kept for the connections below, because ownership moves into
    // the window next.
    EditorState* editorState = state.get();
    auto window = std::make_unique<ScreenshotEditorWindow>(std::move(state));
    window->setWindowTitle(QStringLiteral("Edit ") + QFileInfo(fileURL).fileName());
    applyAppearance(window.get());
    place(*window, openedFrom);
    auto* controller = new ScreenshotEditorWindowController(std::move(window), this);
    // The controller owns the window and through it the state: these end with it.
    connect(controller, &ScreenshotEditorWindowController::closed, this, [this, controller] {
        removeController(controller);
        // Released once the close has been handled, with its window and the editor's state.
        controller->deleteLater();
    });
    connect(editorState, &EditorState::fileWillMove, this, &ScreenshotEditorManager::fileWillMove);
    connect(editorState, &EditorState::fileRenamed, this,
            [this, controller](const QString& oldURL, const QString& newURL) {
                removeController(controller);
                m_controllers.insert(newURL, controller);
                emit screenshotRenamed(oldURL, newURL);
            });
    // With no receiver, the handler is bound to the controller, so it stops when the controller is
    // deleted.
    if (onSave)
        connect(editorState, &EditorState::fileSaved, receiver ? receiver : controller, std::move(onSave));
    // Sent once the controller's members, the window and its state among them, are gone.
    connect(controller, &QObject::destroyed, this, [this] {
        if (m_onEditorReleased)
            m_onEditorReleased();
    });
    // The controller is filed only after its connections exist, and is shown last.
    m_controllers.insert(fileURL, controller);
    controller->showWindow();
}
