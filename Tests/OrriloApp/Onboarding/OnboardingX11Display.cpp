#include <QByteArray>
#include <QtGlobal>

// The window tests run on the test session's X server when it has one (the test main keeps the
// offscreen platform otherwise).
namespace {

const bool usesX11 = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    return true;
}();

} // namespace
