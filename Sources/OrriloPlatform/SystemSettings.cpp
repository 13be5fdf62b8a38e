/*
 * Every request to open a pane is only logged, with the pane URL as text; nothing opens.
 */
#include "SystemSettings.h"

#include "SystemLog.h"

namespace SystemSettings {

void open(const QUrl& paneURL)
{
    SystemLog::log(QStringLiteral("No system settings pane for %1 on this desktop").arg(paneURL.toString()));
}

} // namespace SystemSettings
