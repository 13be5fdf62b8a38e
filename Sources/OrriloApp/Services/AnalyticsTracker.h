#pragma once

#include "AnalyticsEventName.h"

#include <QMap>
#include <QString>

// The one way to report a usage event. Returns at once; callable from any thread.
class AnalyticsTracker
{
public:
    static AnalyticsTracker& shared();

    void track(AnalyticsEventName event, const QMap<QString, QString>& metadata = {});

    // "Tracked event: <name>" or "Tracked event: <name> [k=v, k=v]" with the keys sorted.
    static QString logLine(AnalyticsEventName event, const QMap<QString, QString>& metadata);
};
