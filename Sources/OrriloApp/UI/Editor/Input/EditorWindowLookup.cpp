/*
 * Resolves an event receiver to the top-level widget showing it, and resolves that widget to an
 * editor window number.
 */
#include "UI/Editor/Input/EditorWindowLookup.h"

#include "UI/Editor/ScreenshotEditorWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace EditorWindowLookup {

QWidget* topLevelWidget(QObject* receiver)
{
    // A widget leads straight to its own window.
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window();
    auto* window = qobject_cast<QWindow*>(receiver);
    if (!window)
        return nullptr;
    // A QWindow is matched against each top-level widget's window handle. A window that no widget
    // shows gives null.
    const auto topLevels = QApplication::topLevelWidgets();
    for (QWidget* candidate : topLevels) {
        if (candidate->windowHandle() == window)
            return candidate;
    }
    return nullptr;
}

std::optional<qint64> editorWindowNumber(const QWidget* window)
{
    // Only a ScreenshotEditorWindow has a number; every other widget, and null, gives none.
    if (const auto* editor = qobject_cast<const ScreenshotEditorWindow*>(window))
        return editor->windowNumber();
    return std::nullopt;
}

} // namespace EditorWindowLookup
