#pragma once

#include <chrono>

// The desktop's clipboard manager (the freedesktop CLIPBOARD_MANAGER protocol, served by xfsettingsd,
// gnome-settings-daemon, KDE's Klipper and others): X11 keeps clipboard contents in the program that
// copied them, so they go with it unless the manager takes a copy first.
namespace ClipboardManager {

// How long the hand-over may hold the exit: a manager that is absent or does not answer costs no
// more.
constexpr std::chrono::milliseconds handOverLimit{2000};

// Hands the clipboard the application owns to a running clipboard manager (the SAVE_TARGETS
// request), serving the manager's reads meanwhile; true once the manager has taken it. Does
// nothing, false, when the application owns no clipboard, no manager runs, or without X11. A
// refusal, or no answer within `limit`, is logged.
bool handOver(std::chrono::milliseconds limit = handOverLimit);

} // namespace ClipboardManager
