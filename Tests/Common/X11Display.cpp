#include <QByteArray>
#include <QtGlobal>

// The tests of this executable talk to other X clients: when the session has an X display, run
// on it (the test main keeps the offscreen platform otherwise, and those tests skip).
namespace {

const bool usesX11 = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    return true;
}();

} // namespace
