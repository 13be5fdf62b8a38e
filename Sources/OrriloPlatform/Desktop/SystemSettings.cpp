/*
 * Opens no pane on this desktop: every request is logged with its URL and refused.
 */
#include "OrriloPlatform/Desktop/SystemSettings.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

namespace SystemSettings {

bool open(const QUrl& paneURL)
{
    SystemLog::log(QStringLiteral("No system settings pane for %1 on this desktop").arg(paneURL.toString()));
    return false;
}

} // namespace SystemSettings
