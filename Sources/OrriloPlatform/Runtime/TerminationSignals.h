#pragma once

// SIGTERM and SIGINT end the application through its normal quit, so its teardown runs; the quit
// waits for no decode or post under way. Should the GUI thread itself be stuck, the process is
// ended after a grace period that a slow but healthy teardown on a loaded machine never needs.
namespace TerminationSignals {

// How long a signalled process may take to quit on its own before it is ended: the teardown, and
// the up to 2 s the desktop's clipboard manager may take to copy the clipboard on the way out.
constexpr int gracePeriodMilliseconds = 5000;

// Call once, after the QCoreApplication exists.
void install();

// Ends the process at once with the status: long-lived objects live until the process ends, so
// nothing waits for work under way in other threads (decodes, posts). Flushes standard output first.
[[noreturn]] void exitImmediately(int status);

} // namespace TerminationSignals
