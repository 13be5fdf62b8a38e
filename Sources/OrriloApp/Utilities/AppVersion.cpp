/*
 * Reads the bundle's short version string, returning it untrimmed; a missing or non-string value
 * gives the fixed default.
 */
#include "Utilities/AppVersion.h"

namespace AppVersion {

QString current() { return current(MainBundle::main()); }

QString current(const MainBundle& bundle)
{
    const auto value = bundle.object(QStringLiteral("CFBundleShortVersionString"));
    if (value && value->typeId() == QMetaType::QString)
        return value->toString();
    return QStringLiteral("0.1.0");
}

} // namespace AppVersion
