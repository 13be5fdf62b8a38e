#pragma once

#include <QString>

// Fixed identifiers of the released product. The release bundle identifier and the built-in
// backend come from the build configuration; a build with another bundle identifier is a
// development build.
namespace ProductIdentifiers {

QString releaseBundleIdentifier();
// The reverse-DNS prefix of the release bundle identifier ("app.orrilo").
QString releaseBundleIdentifierPrefix();
QString releaseKeychainService();
// Appended to the credentials key prefix of development builds.
QString developmentCredentialsSuffix();
// Subsystem of the structured analytics log.
QString analyticsLogSubsystem();
QString editorLogQueueLabel();
QString builtInAnalyticsBackend();

} // namespace ProductIdentifiers
