#pragma once

// SIGTERM and SIGINT end the application through its normal quit, so its teardown runs. Whatever
// the process is doing meanwhile (a decode, a blocked call), it is gone within a second of the
// signal.
namespace TerminationSignals {

// How long a signalled process may take to quit on its own before it is ended.
constexpr int gracePeriodMilliseconds = 800;

// Call once, after the QCoreApplication exists.
void install();

// Ends the process at once with the status: long-lived objects live until the process ends, so
// nothing waits for work under way in other threads (decodes, posts). Flushes standard output first.
[[noreturn]] void exitImmediately(int status);

} // namespace TerminationSignals
