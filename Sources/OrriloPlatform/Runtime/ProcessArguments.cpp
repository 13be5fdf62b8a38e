/*
 * Keeps argv as main() received it, and falls back to Qt's filtered list when capture() never ran
 * or got no arguments.
 */
#include "OrriloPlatform/Runtime/ProcessArguments.h"

#include <QCoreApplication>

namespace ProcessArguments {
namespace {

QStringList& captured()
{
    static QStringList arguments;
    return arguments;
}

} // namespace

void capture(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // A second capture replaces the first.
    captured() = arguments;
}

QStringList all()
{
    if (!captured().isEmpty())
        return captured();
    return QCoreApplication::arguments();
}

} // namespace ProcessArguments
