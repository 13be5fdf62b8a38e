#pragma once

#include "OrriloPlatform/Storage/MainBundle.h"

#include <QString>

namespace AppDisplayName {

// ORRILO_APP_DISPLAY_NAME, else the bundle's display name, else its name (each trimmed and used
// when not empty), else "Orrilo".
QString current();
QString current(const QString& environmentOverride, const MainBundle& bundle);

} // namespace AppDisplayName
