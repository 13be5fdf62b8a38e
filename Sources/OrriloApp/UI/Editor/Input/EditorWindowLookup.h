#pragma once

#include <QtGlobal>
#include <optional>

class QObject;
class QWidget;

// Which editor window an event belongs to. Events reach the application either through a
// window-system window or through a widget; both lead to the top-level widget that shows them.
namespace EditorWindowLookup {

// The top-level widget of an event's receiver; none when the receiver is neither a widget nor a
// window shown by one.
QWidget* topLevelWidget(QObject* receiver);
// The window's number when it is an editor window.
std::optional<qint64> editorWindowNumber(const QWidget* window);

} // namespace EditorWindowLookup
