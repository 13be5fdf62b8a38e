#pragma once

#include <chrono>

// The desktop's clipboard keeper: a clipboard manager (the freedesktop CLIPBOARD_MANAGER protocol,
// served by xfsettingsd, gnome-settings-daemon, MATE's and Cinnamon's settings daemons and others),
// or KDE's Klipper, which keeps a history instead. X11 keeps clipboard contents in the program that
// copied them, so they go with it unless the keeper takes a copy first.
namespace ClipboardManager {

// How long the hand-over may hold the exit: a manager that is absent or does not answer costs no
// more, unless it is taking the file's own bytes then (a large picture, on a busy machine), which it
// is let finish up to longestHold in all.
constexpr std::chrono::milliseconds handOverLimit{2000};
constexpr std::chrono::milliseconds longestHold{20000};

// Hands the clipboard the application owns to a running clipboard manager (the SAVE_TARGETS
// request), or where none runs to Klipper (its picture alone, marked for keeping), serving their
// reads meanwhile; true once the keeper has taken it. Does nothing, false, when the application
// owns no clipboard, no keeper runs, or without X11. A refusal, or no answer within `limit` (or
// within longestHold, while the keeper takes the file's own bytes), is logged.
bool handOver(std::chrono::milliseconds limit = handOverLimit);

} // namespace ClipboardManager
