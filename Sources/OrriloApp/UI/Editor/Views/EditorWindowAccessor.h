#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class EditorState;

// Keeps the editor's host-window number equal to the number of the window that shows its view:
// whenever the view moves into a window (or leaves one), the number is looked up on the next turn
// of the event loop, once the view has reached its window, and written only when it differs. The
// editor's event monitors accept only events of that window.
class EditorWindowAccessor : public QObject
{
    Q_OBJECT

public:
    // Watches `view`; lives as long as it.
    EditorWindowAccessor(QWidget* view, EditorState& state);

    // The process-unique number of a top-level window, given at its first request.
    static qint64 windowNumber(QWidget* window);
    // The number of the window the view is in; none while the view is a window of its own.
    static std::optional<qint64> hostWindowNumber(const QWidget* view);

    // Reads the view's window now and writes its number when it differs.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleUpdate();

    QPointer<QWidget> m_view;
    EditorState& m_state;
};
