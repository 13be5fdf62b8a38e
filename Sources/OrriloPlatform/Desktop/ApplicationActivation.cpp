/*
 * Keeps a widget application running after its last window closes. Without a QApplication it does
 * nothing.
 */
#include "OrriloPlatform/Desktop/ApplicationActivation.h"

#include <QApplication>

namespace ApplicationActivation {

void setAccessoryPolicy()
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        application->setQuitOnLastWindowClosed(false);
}

} // namespace ApplicationActivation
