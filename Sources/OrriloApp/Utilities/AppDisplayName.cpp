/*
 * Chooses a name from the environment override, then the bundle keys, then a fixed fallback; each
 * candidate is trimmed and used only when not empty.
 */
#include "Utilities/AppDisplayName.h"

namespace AppDisplayName {

QString current() { return current(qEnvironmentVariable("ORRILO_APP_DISPLAY_NAME"), MainBundle::main()); }

QString current(const QString& environmentOverride, const MainBundle& bundle)
{
    const QString fromEnvironment = environmentOverride.trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The display name is tried before the plain name; a missing value, a non-string value or a
    // blank one moves on to the next key.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const auto value = bundle.object(QLatin1String(key));
        if (value && value->typeId() == QMetaType::QString) {
            const QString trimmed = value->toString().trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return QStringLiteral("Orrilo");
}

} // namespace AppDisplayName
