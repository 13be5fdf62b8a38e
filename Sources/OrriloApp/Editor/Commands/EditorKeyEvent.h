#pragma once

#include "Editor/Interaction/EditorEventWindow.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// A key press as the editor's shortcuts see it.
struct EditorKeyEvent
{
    // The virtual key codes of the ANSI keyboard that the shortcuts name.
    enum KeyCode {
        keyA = 0,
        keyC = 8,
        keyB = 11,
        keyR = 15,
        keyT = 17,
        keyEqual = 24,
        keyMinus = 27,
        keyO = 31,
        keyP = 35,
        keyReturn = 36,
        keyL = 37,
        keyDelete = 51,
        keyEscape = 53,
        keyKeypadEnter = 76,
        keyForwardDelete = 117,
    };

    EditorEventWindow window;
    // Shift, Command (Qt::ControlModifier), Control (Qt::MetaModifier) and Option (Qt::AltModifier)
    // only: Caps Lock, the keypad and the function keys do not count.
    Qt::KeyboardModifiers modifiers;
    // The characters of the key ignoring modifiers, lower-cased; none when the key has none.
    std::optional<QString> characters;
    // The key's position as a virtual key code; none for keys the shortcuts do not name.
    std::optional<int> keyCode;
    // A text field or text view of the window has the keyboard focus.
    bool textInputFocused = false;
};
