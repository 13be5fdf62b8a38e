/*
 * Chooses where small credentials are stored, and reads and writes them there.
 * persistenceBackend() picks a keychain service for a named test service or the release bundle
 * identifier, and a user-defaults key prefix otherwise. installationIdentityStorage() turns that
 * choice into the load and save pair that InstallationIdentity uses, bound either to the keychain
 * functions or to the defaults functions.
 */
#include "Services/KeychainStore.h"

#include "Utilities/ProductIdentifiers.h"

namespace KeychainStore {
namespace {

bool isBlank(const std::optional<QString>& value) { return !value || value->trimmed().isEmpty(); }

// With prefix "orrilo.local.credentials" and account "install", the key is
// "orrilo.local.credentials.install".
QString defaultsKey(const QString& account, const QString& keyPrefix) { return keyPrefix + QLatin1Char('.') + account; }

} // namespace

QString localKeyPrefix() { return QStringLiteral("orrilo.local.credentials"); }

PersistenceBackend persistenceBackend(const std::optional<QString>& bundleIdentifier,
                                      const std::optional<QString>& releaseTestServiceName)
{
    // A test service is used exactly as given, surrounding spaces and all.
    if (!isBlank(releaseTestServiceName))
        return PersistenceBackend::keychain(*releaseTestServiceName);
    if (!isBlank(bundleIdentifier)) {
        // Surrounding spaces here do not stop a match with the release identifier, and they are
        // left out of the development prefix.
        const QString identifier = bundleIdentifier->trimmed();
        if (identifier == ProductIdentifiers::releaseBundleIdentifier())
            return PersistenceBackend::keychain(ProductIdentifiers::releaseKeychainService());
        // Each development bundle identifier gets its own prefix, so two development builds never
        // share entries.
        return PersistenceBackend::defaults(QStringLiteral("orrilo.credentials.") + identifier
                                            + ProductIdentifiers::developmentCredentialsSuffix());
    }
    return PersistenceBackend::defaults(localKeyPrefix());
}

std::optional<QByteArray> load(const QString& service, const QString& account, const Keychain& keychain)
{
    const Keychain::LoadResult result = keychain.load(service, account);
    // Any status other than success, including a missing item, reads as none, so callers cannot
    // tell absence from a keychain error.
    if (result.status != Keychain::success)
        return std::nullopt;
    return result.data;
}

Keychain::OSStatus save(const QByteArray& data, const QString& service, const QString& account,
                        const Keychain& keychain)
{
    Keychain::OSStatus status = keychain.update(service, account, data);
    // Only a missing item leads to an add; any other update failure is returned as it is.
    if (status == Keychain::itemNotFound) {
        status = keychain.add(service, account, data);
        // Another writer added it in between: replace that value.
        if (status == Keychain::duplicateItem)
            status = keychain.update(service, account, data);
    }
    return status;
}

std::optional<QByteArray> loadFromDefaults(const QString& account, const QString& keyPrefix, UserDefaults defaults)
{
    return defaults.dataForKey(defaultsKey(account, keyPrefix));
}

void saveToDefaults(const QByteArray& data, const QString& account, const QString& keyPrefix, UserDefaults defaults)
{
    defaults.set(defaultsKey(account, keyPrefix), data);
}

InstallationIdentity::Storage installationIdentityStorage(const PersistenceBackend& backend, UserDefaults defaults)
{
    const QString account = InstallationIdentity::account();
    // The keychain closures use the standard keychain, and the status of a failed save is dropped.
    if (backend.kind == PersistenceBackend::Kind::keychain)
        return {[service = backend.payload, account] { return load(service, account); },
                [service = backend.payload, account](const QByteArray& data) { save(data, service, account); }};
    // The defaults object is captured by value in both closures, and the prefix and account are
    // bound now, so later calls need no arguments but the data.
    return {[prefix = backend.payload, account, defaults] { return loadFromDefaults(account, prefix, defaults); },
            [prefix = backend.payload, account, defaults](const QByteArray& data) {
                saveToDefaults(data, account, prefix, defaults);
            }};
}

} // namespace KeychainStore
