#pragma once

#include "OrriloPlatform/Storage/MainBundle.h"

#include <QString>

namespace AppVersion {

// The bundle's short version string exactly as stored, else "0.1.0".
QString current();
QString current(const MainBundle& bundle);

} // namespace AppVersion
