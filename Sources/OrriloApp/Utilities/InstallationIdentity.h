#pragma once

#include <QString>
#include <optional>

// The identifier of this installation: a random UUID in lower case, made at first need and kept
// through KeychainStore.
namespace InstallationIdentity {

// The account under which the identifier is kept.
QString account();

// The stored identifier, made and stored first when there is none (or what is stored is not UTF-8).
// Reads the store on every call.
QString current();
// The same for a given bundle identifier and release-test keychain service.
QString current(const std::optional<QString>& bundleIdentifier, const std::optional<QString>& releaseTestServiceName);

} // namespace InstallationIdentity
