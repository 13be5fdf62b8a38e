/*
 * Watches a view for moves between windows and shows, and on the next turn of the event loop
 * writes the number of the view's top-level window into the editor state when it differs. Window
 * numbers are kept as a dynamic property on the window itself and come from one counter shared by
 * the whole process, so a window keeps the number it was first given. A view that is a window of
 * its own has no host number.
 */
#include "UI/Editor/Views/EditorWindowAccessor.h"

#include "Editor/State/EditorState.h"

#include <QEvent>
#include <QTimer>

#include <atomic>

namespace {

constexpr const char* numberProperty = "orriloWindowNumber";

} // namespace

EditorWindowAccessor::EditorWindowAccessor(QWidget* view, EditorState& state)
    : QObject(view), m_view(view), m_state(state)
{
    view->installEventFilter(this);
    scheduleUpdate();
}

qint64 EditorWindowAccessor::windowNumber(QWidget* window)
{
    // Pre-incremented below, so the first window asked for gets 1.
    static std::atomic<qint64> counter = 0;
    const QVariant stored = window->property(numberProperty);
    // A window that already has a number keeps it, however many accessors ask.
    if (stored.isValid())
        return stored.toLongLong();
    const qint64 number = ++counter;
    window->setProperty(numberProperty, number);
    return number;
}

std::optional<qint64> EditorWindowAccessor::hostWindowNumber(const QWidget* view)
{
    // A null view or a view that is itself top-level has no host window.
    if (!view || view->isWindow())
        return std::nullopt;
    return windowNumber(view->window());
}

void EditorWindowAccessor::update()
{
    const std::optional<qint64> number = hostWindowNumber(m_view);
    // Written only on a difference, so repeated shows in the same window leave the state
    // untouched.
    if (number != m_state.hostWindowNumber())
        m_state.setHostWindowNumber(number);
}

void EditorWindowAccessor::scheduleUpdate()
{
    // The view reaches its window after the event that announces the move.
    QTimer::singleShot(0, this, [weak = QPointer<EditorWindowAccessor>(this)] {
        // The accessor or its view may be gone by the time the timer fires; then there is nothing
        // to read.
        if (weak && weak->m_view)
            weak->update();
    });
}

bool EditorWindowAccessor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        scheduleUpdate();
    // The event is never consumed; the view handles it as usual.
    return QObject::eventFilter(watched, event);
}
