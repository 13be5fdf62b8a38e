/*
 * Derives the screenshot-ingest notification name once per process from the bundle identifier,
 * which the build may override.
 */
#include "OrriloSupport/OrriloReleaseTestNotifications.h"

#ifndef ORRILO_RELEASE_BUNDLE_IDENTIFIER
#define ORRILO_RELEASE_BUNDLE_IDENTIFIER "app.orrilo.Orrilo"
#endif

namespace OrriloReleaseTestNotifications {

QString ingestScreenshot()
{
    static const QString name = [] {
        const QString identifier = QStringLiteral(ORRILO_RELEASE_BUNDLE_IDENTIFIER);
        // The last dot-separated part is replaced: "a.b.C" gives
        // "a.b.release-test.ingest-screenshot". An identifier without a dot is kept whole, as is
        // one whose only dot comes first.
        const qsizetype lastDot = identifier.lastIndexOf(QLatin1Char('.'));
        const QString prefix = lastDot > 0 ? identifier.left(lastDot) : identifier;
        return prefix + QStringLiteral(".release-test.ingest-screenshot");
    }();
    return name;
}

} // namespace OrriloReleaseTestNotifications
