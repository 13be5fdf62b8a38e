#pragma once

#include "Editor/State/EditorServices.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Appearance;
class DispatchQueue;
class ScreenshotEditorWindow;
class ScreenshotEditorWindowController;
class QWidget;

// The single way into the editor: one editor window per file path. Opening a path that has a window
// brings that window to the front; closing a window drops it; a rename from the editor moves its
// entry to the new path. GUI thread only.
class ScreenshotEditorManager : public QObject
{
    Q_OBJECT

public:
    using SaveHandler = std::function<void(const QString& fileURL)>;

    // `onEditorReleased` runs each time a closed window has been destroyed, with its state.
    explicit ScreenshotEditorManager(EditorServices services, std::function<void()> onEditorReleased = {},
                                     QObject* parent = nullptr);
    ~ScreenshotEditorManager() override;

    // Shows the editor for the file. `onSave` hears the file's location each time the editor
    // rewrote or renamed it, for as long as `receiver` exists (the window itself when none is
    // given), in `receiver`'s thread; a window that is already open keeps the handler it was
    // opened with. A new window opens inside the free area of the screen of `openedFrom` (the
    // frame of the window the user opened it from), else of the screen under the pointer.
    void open(const QString& fileURL, const QObject* receiver = nullptr, SaveHandler onSave = {},
              std::optional<QRect> openedFrom = std::nullopt);

    // The editor windows, open and to come, take their light or dark look and their contrast from
    // the desktop's appearance and follow its changes.
    void followAppearance(Appearance& appearance);

    // The open windows by path.
    ScreenshotEditorWindowController* controller(const QString& fileURL) const;
    QStringList openFileURLs() const { return m_controllers.keys(); }
    // Waits until the removal of left-behind temporaries asked for so far has run.
    void waitForTemporaryCleanUp() const;

signals:
    // The editor renamed a screenshot file.
    void screenshotRenamed(const QString& oldFileURL, const QString& newFileURL);
    // The editor is about to move a screenshot file to this path (a rename).
    void fileWillMove(const QString& target);

private:
    void removeController(ScreenshotEditorWindowController* controller);
    static void place(ScreenshotEditorWindow& window, const std::optional<QRect>& openedFrom);
    void applyAppearance(QWidget* window) const;
    void applyAppearanceToAll() const;

    EditorServices m_services;
    std::function<void()> m_onEditorReleased;
    QPointer<Appearance> m_appearance;
    // Owned: each controller is deleted once its window has closed.
    QHash<QString, ScreenshotEditorWindowController*> m_controllers;
    // Where the left-behind temporaries are looked for: a folder may hold thousands of files, and
    // the window must not wait for them. Made at the first opening.
    std::unique_ptr<DispatchQueue> m_cleanUpQueue;
};
