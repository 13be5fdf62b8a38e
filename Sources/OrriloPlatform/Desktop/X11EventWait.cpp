/*
 * Waits in a nested event loop. A native event filter sees each X event first and quits the loop
 * when `match` accepts one; a single-shot timer quits it at the limit. The filter is installed
 * only for the loop's run.
 */
#include "OrriloPlatform/Desktop/X11EventWait.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace X11EventWait {
namespace {

class Watch : public QAbstractNativeEventFilter
{
public:
    Watch(const std::function<bool(const xcb_generic_event_t&)>& match, QEventLoop& loop) : m_match(match), m_loop(loop)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // After the first match, later events are not shown to `match`.
        if (m_came || eventType != "xcb_generic_event_t")
            return false;
        if (m_match(*static_cast<const xcb_generic_event_t*>(message))) {
            m_came = true;
            // The loop ends once Qt has handled this event too.
            m_loop.quit();
        }
        // Always false, so Qt still handles every event, including the one that matched.
        return false;
    }

    bool came() const { return m_came; }

private:
    // A reference to the caller's function; it holds because a Watch lives only inside `until`.
    const std::function<bool(const xcb_generic_event_t&)>& m_match;
    QEventLoop& m_loop;
    bool m_came = false;
};

} // namespace

bool until(const std::function<bool(const xcb_generic_event_t& event)>& match, std::chrono::milliseconds limit)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !X11Connection::connection())
        return false;
    QEventLoop loop;
    Watch watch(match, loop);
    application->installNativeEventFilter(&watch);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(limit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Removed before return, since the filter lives on this stack frame.
    application->removeNativeEventFilter(&watch);
    return watch.came();
}

} // namespace X11EventWait
