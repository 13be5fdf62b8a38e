/*
 * Turns the Qt key, wheel and mouse events that the application-wide filters catch into the
 * editor's own event values, each tagged with the window it belongs to. Each conversion starts
 * from the receiver the filter saw. It finds that receiver's top-level widget through
 * EditorWindowLookup, and eventWindowFor then sorts the widget as no window, an editor window with
 * its number, or some other window. Key codes come from the native scan code on X-keycode
 * platforms and from Qt's key elsewhere. Characters are lowered so that a shortcut matches with or
 * without Shift. isFirstWheelSighting lets the pan filter act on a single delivery of each wheel
 * event.
 */
#include "UI/Editor/Input/EditorInputEvents.h"

#include "UI/Editor/Input/EditorWindowLookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <array>
#include <utility>

namespace EditorInputEvents {

namespace {

// X keycodes (evdev codes + 8) of the keys the shortcuts name, with their virtual key codes.
constexpr std::array<std::pair<quint32, int>, 15> scanCodes{{
    {38, EditorKeyEvent::keyA},
    {54, EditorKeyEvent::keyC},
    {56, EditorKeyEvent::keyB},
    {27, EditorKeyEvent::keyR},
    {28, EditorKeyEvent::keyT},
    {21, EditorKeyEvent::keyEqual},
    {20, EditorKeyEvent::keyMinus},
    {32, EditorKeyEvent::keyO},
    {33, EditorKeyEvent::keyP},
    {36, EditorKeyEvent::keyReturn},
    {46, EditorKeyEvent::keyL},
    {22, EditorKeyEvent::keyDelete},
    {9, EditorKeyEvent::keyEscape},
    {104, EditorKeyEvent::keyKeypadEnter},
    {119, EditorKeyEvent::keyForwardDelete},
}};

// Used only when there is no native scan code to go by. Plus and Underscore give the same codes as
// Equal and Minus, so the shifted keys reach the same shortcuts as on the scan-code path, where
// one physical key has one code.
constexpr std::array<std::pair<int, int>, 17> qtKeys{{
    {Qt::Key_A, EditorKeyEvent::keyA},
    {Qt::Key_C, EditorKeyEvent::keyC},
    {Qt::Key_B, EditorKeyEvent::keyB},
    {Qt::Key_R, EditorKeyEvent::keyR},
    {Qt::Key_T, EditorKeyEvent::keyT},
    {Qt::Key_Equal, EditorKeyEvent::keyEqual},
    {Qt::Key_Plus, EditorKeyEvent::keyEqual},
    {Qt::Key_Minus, EditorKeyEvent::keyMinus},
    {Qt::Key_Underscore, EditorKeyEvent::keyMinus},
    {Qt::Key_O, EditorKeyEvent::keyO},
    {Qt::Key_P, EditorKeyEvent::keyP},
    {Qt::Key_Return, EditorKeyEvent::keyReturn},
    {Qt::Key_L, EditorKeyEvent::keyL},
    {Qt::Key_Backspace, EditorKeyEvent::keyDelete},
    {Qt::Key_Escape, EditorKeyEvent::keyEscape},
    {Qt::Key_Enter, EditorKeyEvent::keyKeypadEnter},
    {Qt::Key_Delete, EditorKeyEvent::keyForwardDelete},
}};

// Window systems whose native scan codes are X keycodes.
bool scanCodesAreXKeycodes()
{
    // On xcb and wayland keyCode reads the scanCodes table; every other platform goes to qtKeys.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

// Qt key values from Space to ydiaeresis are Latin-1 code points, so they give the character
// directly, lowered so that Shift+A reads as "a". Otherwise the event's text counts only when its
// first character is printable, so keys such as Escape give no characters.
std::optional<QString> characters(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return QString(QChar(key)).toLower();
    const QString text = event.text();
    if (!text.isEmpty() && text.front().isPrint())
        return text.toLower();
    return std::nullopt;
}

// Any of the three Qt text widgets having focus marks the key as typed text.
bool isTextInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget);
}

// A null window gives none, an editor window gives its number, and any other top-level widget
// gives other.
EditorEventWindow eventWindowFor(const QWidget* window)
{
    if (!window)
        return EditorEventWindow::none();
    if (const std::optional<qint64> number = EditorWindowLookup::editorWindowNumber(window))
        return EditorEventWindow::editor(*number);
    return EditorEventWindow::other();
}

} // namespace

EditorEventWindow eventWindow(QObject* receiver)
{
    return eventWindowFor(EditorWindowLookup::topLevelWidget(receiver));
}

bool pressesFocusedButton(QObject* receiver, const QKeyEvent& event)
{
    const int key = event.key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    // KeypadModifier is masked out so that Enter on the keypad still counts as plain. Any real
    // modifier lets the shortcuts see the key.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The button must be visible, enabled and in the receiver's own window, so a focused button in
    // another window does not take this window's keys.
    const auto* button = qobject_cast<const QAbstractButton*>(QApplication::focusWidget());
    return button && button->isVisible() && button->isEnabled()
           && button->window() == EditorWindowLookup::topLevelWidget(receiver);
}

std::optional<int> keyCode(const QKeyEvent& event)
{
    // A scan code of zero means the platform gave none, and the Qt key decides.
    if (event.nativeScanCode() != 0 && scanCodesAreXKeycodes()) {
        for (const auto& [scanCode, code] : scanCodes) {
            if (scanCode == event.nativeScanCode())
                return code;
        }
        // On these platforms a key is matched only by its position: a scan code missing from the
        // table gives no code, even when its Qt key is listed in qtKeys.
        return std::nullopt;
    }
    for (const auto& [key, code] : qtKeys) {
        if (key == event.key())
            return code;
    }
    return std::nullopt;
}

EditorKeyEvent keyEvent(QObject* receiver, const QKeyEvent& event)
{
    const QWidget* window = EditorWindowLookup::topLevelWidget(receiver);
    EditorKeyEvent key;
    key.window = eventWindowFor(window);
    // Only Shift, Control, Meta and Alt are kept, so flags such as the keypad one play no part in
    // matching modifiers.
    key.modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    key.characters = characters(event);
    key.keyCode = keyCode(event);
    // With no top-level widget, key.window stays none, but the active window's focus still decides
    // textInputFocused.
    if (!window)
        window = QApplication::activeWindow();
    key.textInputFocused = window && isTextInput(window->focusWidget());
    return key;
}

ScrollWheelEvent scrollEvent(QObject* receiver, const QWheelEvent& event)
{
    const QPointingDevice* device = event.pointingDevice();
    // Touchpad events count as precise and phased even when they bring no pixel delta or phase.
    const bool touchpad = device && device->type() == QInputDevice::DeviceType::TouchPad;
    ScrollWheelEvent scroll;
    scroll.window = eventWindow(receiver);
    scroll.hasPreciseScrollingDeltas = touchpad || !event.pixelDelta().isNull();
    // Touchpads on X11 often report no phase; their events belong to a gesture all the same.
    scroll.hasPhase = touchpad || event.phase() != Qt::NoScrollPhase;
    scroll.isDirectionInvertedFromDevice = event.inverted();
    // Pixel deltas are used as they are. Angle deltas, in eighths of a degree, are divided by 8,
    // so one wheel notch of 120 becomes 15.
    scroll.scrollingDelta =
        !event.pixelDelta().isNull() ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / 8.0;
    return scroll;
}

PointerDragEvent dragEvent(QObject* receiver, const QMouseEvent& event)
{
    // The global position gives the handlers a screen location that does not depend on which
    // receiver saw the event.
    return {eventWindow(receiver), event.globalPosition()};
}

bool isFirstWheelSighting(QObject* receiver, const QWheelEvent& event)
{
    // The window system's events arrive at a window first; an event sent to a widget is offered
    // to that widget alone.
    if (event.spontaneous())
        return qobject_cast<QWindow*>(receiver) != nullptr;
    // A sent or posted event counts where it is offered to a widget.
    return qobject_cast<QWidget*>(receiver) != nullptr;
}

} // namespace EditorInputEvents
