#pragma once

#include <QAbstractNativeEventFilter>
#include <optional>

// Where the keyboard went, as the application's own windows heard it: the focus events the
// application has handled so far, in the order the server sent them. A window manager that hands
// the keyboard on once a window of the application unmaps does so after the unmap, so a question
// to the server at that moment may already name the window it went to, while these events do not
// yet: they tell the user's move before the close from the manager's hand-over after it. Create
// one, on the GUI thread, once the QGuiApplication exists and before any window shows; it does
// nothing without X11.
class X11FocusEvents : public QAbstractNativeEventFilter
{
public:
    X11FocusEvents();
    ~X11FocusEvents() override;
    X11FocusEvents(const X11FocusEvents&) = delete;
    X11FocusEvents& operator=(const X11FocusEvents&) = delete;

    // Whether, by the events handled so far, the keyboard last left the application's windows for
    // a window outside them (or has not come to them yet). None while no instance follows them.
    static std::optional<bool> keyboardLeftTheApplication();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Not with the application until a window of it takes the keyboard.
    bool m_left = true;
};
