#pragma once

#include <QStringList>

// The process's whole command line. Qt removes its own options from QCoreApplication::arguments(),
// so main() captures argv first.
namespace ProcessArguments {

void capture(int argc, char** argv);
// The captured arguments, executable first; QCoreApplication::arguments() when none were captured.
QStringList all();

} // namespace ProcessArguments
