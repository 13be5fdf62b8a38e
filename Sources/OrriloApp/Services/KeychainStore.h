#pragma once

#include "OrriloPlatform/Storage/Keychain.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "Utilities/InstallationIdentity.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Where small credentials live: generic-password items of one keychain service (the release build,
// or a test run that names a test service), or user-defaults entries for development builds, which
// so never touch the release build's items.
namespace KeychainStore {

struct PersistenceBackend
{
    enum class Kind { keychain, defaults };

    Kind kind = Kind::defaults;
    // The keychain service name, or the user-defaults key prefix.
    QString payload;

    static PersistenceBackend keychain(const QString& service) { return {Kind::keychain, service}; }
    static PersistenceBackend defaults(const QString& keyPrefix) { return {Kind::defaults, keyPrefix}; }
    bool operator==(const PersistenceBackend&) const = default;
};

// The key prefix when no bundle identifier is known.
QString localKeyPrefix();

PersistenceBackend persistenceBackend(const std::optional<QString>& bundleIdentifier,
                                      const std::optional<QString>& releaseTestServiceName);

// The item's value; none when it is missing or cannot be read.
std::optional<QByteArray> load(const QString& service, const QString& account,
                               const Keychain& keychain = Keychain::standard());
// Replaces the item's value in place, or adds the item when there is none; the stored value is
// never removed first. Keychain::success, or the status of the step that failed.
Keychain::OSStatus save(const QByteArray& data, const QString& service, const QString& account,
                        const Keychain& keychain = Keychain::standard());

// Entries "<keyPrefix>.<account>" holding data, in the application's user defaults.
std::optional<QByteArray> loadFromDefaults(const QString& account, const QString& keyPrefix, UserDefaults defaults);
void saveToDefaults(const QByteArray& data, const QString& account, const QString& keyPrefix, UserDefaults defaults);

// The installation identifier kept in the backend: the keychain, or the given application defaults.
InstallationIdentity::Storage installationIdentityStorage(const PersistenceBackend& backend, UserDefaults defaults);

} // namespace KeychainStore
