#include "AnalyticsTracker.h"

#include "ProductIdentifiers.h"
#include "SystemLog.h"

#include <QStringList>

AnalyticsTracker& AnalyticsTracker::shared()
{
    static auto* tracker = new AnalyticsTracker;
    return *tracker;
}

QString AnalyticsTracker::logLine(AnalyticsEventName event, const QMap<QString, QString>& metadata)
{
    if (metadata.isEmpty())
        return QStringLiteral("Tracked event: ") + toRawValue(event);
    QStringList pairs;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) // QMap iterates in key order
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return QStringLiteral("Tracked event: %1 [%2]").arg(toRawValue(event), pairs.join(QStringLiteral(", ")));
}

void AnalyticsTracker::track(AnalyticsEventName event, const QMap<QString, QString>& metadata)
{
    SystemLog::log(ProductIdentifiers::analyticsLogSubsystem(), QStringLiteral("analytics"), logLine(event, metadata));
}
