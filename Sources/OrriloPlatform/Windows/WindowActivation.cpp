#include "OrriloPlatform/Windows/WindowActivation.h"

#include "OrriloPlatform/Desktop/GlobalButtonPresses.h"
#include "OrriloPlatform/Desktop/GlobalPointer.h"
#include "OrriloPlatform/Desktop/UserActionTime.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11FocusEvents.h"
#include "OrriloPlatform/Desktop/X11TopLevel.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace WindowActivation {

namespace {

// The first 32-bit value of a property of the window, when it has one of that type.
std::optional<uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type)
{
    std::optional<uint32_t> value;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr);
    if (reply && reply->format == 32 && reply->type == type && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// Whether a running window manager takes activation requests: its check window names itself, as
// a manager that has quit cannot, and it lists the request among those it supports.
bool managerTakesActivationRequests(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = X11Connection::atom(QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK"));
    const auto manager = cardinal(connection, root, check, XCB_ATOM_WINDOW);
    if (!manager || *manager == XCB_NONE || cardinal(connection, *manager, check, XCB_ATOM_WINDOW) != manager)
        return false;
    const std::vector<xcb_atom_t> supported =
        X11Connection::atomList(root, X11Connection::atom(QByteArrayLiteral("_NET_SUPPORTED")));
    return std::find(supported.begin(), supported.end(), X11Connection::atom(QByteArrayLiteral("_NET_ACTIVE_WINDOW")))
           != supported.end();
}

// Whether the window is on screen, or iconified by a window manager that manages it: either way a
// request for it is answered now. A window shown a moment ago waits for its manager to map it.
bool isManagedOrViewable(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (viewable)
        return true;
    const xcb_atom_t state = X11Connection::atom(QByteArrayLiteral("WM_STATE"));
    constexpr uint32_t iconic = 3;
    return cardinal(connection, window, state, state) == iconic;
}

// The window that holds the keyboard, as the server knows it before the application has heard.
xcb_window_t inputFocus(xcb_connection_t* connection)
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

// Asks for the keyboard for a window on screen, dated `time`.
void requestForUser(QWidget* window, xcb_timestamp_t time)
{
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection || !root || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (managerTakesActivationRequests(connection, root)) {
        // Source 2: a request on the user's behalf, which managers grant as they grant a pager's.
        xcb_client_message_event_t request = {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = X11Connection::atom(QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
        request.data.data32[0] = 2;
        request.data.data32[1] = time;
        const QWidget* active = QApplication::activeWindow();
        request.data.data32[2] = active ? xcb_window_t(active->winId()) : XCB_NONE;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
    } else {
        // No manager hands the focus on: take it, dated so the server does not ignore it.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, time);
    }
    xcb_flush(connection);
}

// How long the window manager has to hand the keyboard on before the window takes it itself.
constexpr int managerAnswerMilliseconds = 250;
// How long after the request a window manager may still pass the keyboard on to a window of its own
// choice (xfwm4 does so from a window that closed just before, after it has taken the request):
// meanwhile the window takes it back from the application's other windows.
constexpr int followMilliseconds = 1000;
// A request kept against the manager's own choice, as another window closed: xfwm4 hands the
// keyboard on from the closed window a while later on a quiet machine. Dropped at the user's first
// key or click anywhere all the same.
constexpr int keptFollowMilliseconds = 2500;

// One window's pending request: sent once the window is on screen, then followed until the window
// holds the keyboard for good.
class PendingActivation : public QObject
{
public:
    PendingActivation(QWidget* window, std::optional<xcb_timestamp_t> time, bool keep)
        : QObject(window), m_window(window), m_time(time), m_keep(keep)
    {
        // Named, so that a request still waiting can be told from the window's other children.
        setObjectName(QStringLiteral("PendingActivation"));
        m_answer.setSingleShot(true);
        m_answer.setInterval(managerAnswerMilliseconds);
        connect(&m_answer, &QTimer::timeout, this, &PendingActivation::takeFromOwnWindow);
        m_end.setSingleShot(true);
        m_end.setInterval(keep ? keptFollowMilliseconds : followMilliseconds);
        connect(&m_end, &QTimer::timeout, this, &QObject::deleteLater);
        window->installEventFilter(this);
        // A click or key of the user's anywhere, once asked: the user went where they pressed.
        const auto userWentElsewhere = [this] {
            if (KeyboardHolder::decide(KeyboardHolder::Situation::otherProgramUsed, {}).holder
                == KeyboardHolder::Holder::otherProgram)
                deleteLater();
        };
        connect(&m_presses, &GlobalButtonPresses::pressed, this, userWentElsewhere);
        connect(&m_presses, &GlobalButtonPresses::keyPressed, this, userWentElsewhere);
        m_presses.start();
    }

    void start()
    {
        xcb_connection_t* connection = X11Connection::connection();
        QWindow* handle = m_window->windowHandle();
        if (connection && handle && isManagedOrViewable(connection, xcb_window_t(handle->winId())))
            send();
        else if (handle)
            handle->installEventFilter(this);
        else
            deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window->windowHandle() && event->type() == QEvent::Expose && !m_sent
            && m_window->windowHandle()->isExposed())
            send();
        else if (watched == m_window && event->type() == QEvent::Hide)
            deleteLater();
        return false;
    }

private:
    void send()
    {
        m_sent = true;
        if (QWindow* handle = m_window->windowHandle())
            handle->removeEventFilter(this);
        xcb_connection_t* connection = X11Connection::connection();
        if (!connection) {
            deleteLater();
            return;
        }
        m_pressesBefore = UserActionTime::pressCount();
        if (const std::optional<GlobalPointer::State> pointer = GlobalPointer::query())
            m_pointerAtRequest = pointer->position;
        // A window the manager gave the keyboard as it mapped it is followed all the same: a manager
        // whose focus follows the pointer hands it on to the window under a pointer that stayed still.
        if (inputFocus(connection) != xcb_window_t(m_window->winId())) {
            std::optional<xcb_timestamp_t> time = m_time;
            if (!time)
                time = UserActionTime::latest();
            if (!time)
                time = X11Connection::serverTime();
            requestForUser(m_window, time.value_or(XCB_CURRENT_TIME));
            m_answer.start();
        }
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            if (focus ? focus != m_window->windowHandle() : m_keep)
                takeFromOwnWindow();
        });
        m_end.start();
    }

    // The manager left the keyboard with another window of the application (or handed it there):
    // the application may move its own keyboard between its windows, unless the user has pressed a
    // key or a button since, which may have moved it. Asked of the server, which knows where the
    // keyboard is before the application has heard of it.
    void takeFromOwnWindow()
    {
        xcb_connection_t* connection = X11Connection::connection();
        if (!connection || !m_window->isVisible() || UserActionTime::pressCount() != m_pressesBefore) {
            deleteLater();
            return;
        }
        const xcb_window_t window = xcb_window_t(m_window->winId());
        const xcb_window_t focus = inputFocus(connection);
        if (focus != window && followsMovedPointer(focus)) {
            deleteLater();
            return;
        }
        // Kept, it comes back from wherever the manager passed it: the user pressed nothing since.
        if (focus != window && (m_keep || X11Connection::isOwnWindow(focus))) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window,
                                X11Connection::serverTime().value_or(XCB_CURRENT_TIME));
            xcb_flush(connection);
        }
    }

    // A manager whose keyboard follows the pointer handed it to the window the user has since moved
    // the pointer onto: that is the user's own choice, as a click would be.
    bool followsMovedPointer(xcb_window_t focus) const
    {
        const std::optional<GlobalPointer::State> pointer = GlobalPointer::query();
        return pointer && m_pointerAtRequest && pointer->position != *m_pointerAtRequest
               && X11TopLevel::contains(pointer->topLevel, focus);
    }

    QWidget* m_window;
    std::optional<xcb_timestamp_t> m_time;
    bool m_keep = false;
    uint64_t m_pressesBefore = 0;
    std::optional<QPoint> m_pointerAtRequest;
    QTimer m_answer;
    QTimer m_end;
    GlobalButtonPresses m_presses;
    bool m_sent = false;
};

quint64 requests = 0;
// The request still waiting, for whichever window.
QPointer<PendingActivation> waiting;

} // namespace

void activateForUser(QWidget* window, std::optional<xcb_timestamp_t> time, bool keep)
{
    if (!window)
        return;
    ++requests;
    if (!X11Connection::connection()) {
        window->activateWindow();
        return;
    }
    // The user's latest request replaces one still waiting, for whichever window: an older one
    // would take the keyboard back from the window it now belongs to.
    delete waiting.data();
    waiting = new PendingActivation(window, time, keep);
    waiting->start();
}

void request(QWidget* window, KeyboardHolder::Request request)
{
    switch (request) {
    case KeyboardHolder::Request::none:
        return;
    case KeyboardHolder::Request::userAction:
        activateForUser(window);
        return;
    case KeyboardHolder::Request::now:
    case KeyboardHolder::Request::nowAndKept:
        // Dated as the decision is made: a click elsewhere after it, which the window manager dates
        // later, still wins.
        activateForUser(window, X11Connection::connection() ? X11Connection::serverTime() : std::nullopt,
                        request == KeyboardHolder::Request::nowAndKept);
        return;
    }
}

bool followDecision(QWidget* window, KeyboardHolder::Situation situation,
                    const KeyboardHolder::Circumstances& circumstances)
{
    const KeyboardHolder::Decision decision = KeyboardHolder::decide(situation, circumstances);
    if (!window
        || (decision.holder != KeyboardHolder::Holder::openedWindow
            && decision.holder != KeyboardHolder::Holder::windowBefore)
        || decision.request == KeyboardHolder::Request::none)
        return false;
    request(window, decision.request);
    return true;
}

bool keyboardWithAnotherProgram()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return false;
    const xcb_window_t focus = inputFocus(connection);
    // PointerRoot is 1.
    if (focus == XCB_NONE || focus == 1 || focus == X11Connection::rootWindow() || X11Connection::isOwnWindow(focus))
        return false;
    return X11FocusEvents::keyboardLeftTheApplication().value_or(true);
}

quint64 requestCount() { return requests; }

} // namespace WindowActivation
