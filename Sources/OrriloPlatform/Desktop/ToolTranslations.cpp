#include "OrriloPlatform/Desktop/ToolTranslations.h"

#include <libintl.h>

namespace ToolTranslations {

QString translate(const char* domain, const char* message)
{
    // The catalogs' own encoding may differ from the locale's: ask for UTF-8.
    bind_textdomain_codeset(domain, "UTF-8");
    return QString::fromUtf8(dgettext(domain, message));
}

Translator system()
{
    return [](const char* domain, const char* message) { return translate(domain, message); };
}

} // namespace ToolTranslations
