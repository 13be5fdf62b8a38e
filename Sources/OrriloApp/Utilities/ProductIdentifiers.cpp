/*
 * Derives the product's fixed names from two build-time macros, each with a default when the build
 * leaves it undefined. The keychain service and the editor log label are built on the bundle
 * identifier's prefix, while the analytics subsystem and backend use the full values unchanged.
 */
#include "Utilities/ProductIdentifiers.h"

#ifndef ORRILO_RELEASE_BUNDLE_IDENTIFIER
#define ORRILO_RELEASE_BUNDLE_IDENTIFIER "app.orrilo.Orrilo"
#endif
#ifndef ORRILO_BUILTIN_API_BASE_URL
#define ORRILO_BUILTIN_API_BASE_URL "https://api.orrilo.app"
#endif

namespace ProductIdentifiers {

QString releaseBundleIdentifier() { return QStringLiteral(ORRILO_RELEASE_BUNDLE_IDENTIFIER); }

QString releaseBundleIdentifierPrefix()
{
    const QString identifier = releaseBundleIdentifier();
    const qsizetype lastDot = identifier.lastIndexOf(QLatin1Char('.'));
    // `lastDot > 0` keeps an identifier with no dot, or one whose only dot is at the start, whole:
    // "x.y.z" gives "x.y", while ".z" stays ".z".
    return lastDot > 0 ? identifier.left(lastDot) : identifier;
}

QString releaseKeychainService() { return releaseBundleIdentifierPrefix() + QStringLiteral(".credentials"); }

QString developmentCredentialsSuffix() { return QStringLiteral(".dev"); }

QString analyticsLogSubsystem() { return releaseBundleIdentifier(); }

QString editorLogQueueLabel() { return releaseBundleIdentifierPrefix() + QStringLiteral(".editor.logger"); }

QString builtInAnalyticsBackend() { return QStringLiteral(ORRILO_BUILTIN_API_BASE_URL); }

} // namespace ProductIdentifiers
