#pragma once

// SIGTERM and SIGINT end the application through its normal quit, so its teardown runs.
namespace TerminationSignals {

// Call once, after the QCoreApplication exists.
void install();

} // namespace TerminationSignals
