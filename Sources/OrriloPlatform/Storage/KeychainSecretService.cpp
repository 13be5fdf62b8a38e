/*
 * Passes keychain operations on to the SecretServiceKeychain plugin, which BundlePlugins provides
 * by library file name. The plugin is looked up again on every call. When it cannot be obtained,
 * answers returns false and every operation reports notAvailable.
 */
#include "OrriloPlatform/Storage/KeychainSecretService.h"

#include "OrriloPlatform/Storage/BundlePlugins.h"
#include "OrriloPlatform/Storage/SecretServiceKeychain.h"

namespace KeychainSecretService {
namespace {

SecretServiceKeychain* plugin()
{
    // qobject_cast returns null when the instance is missing or is not a SecretServiceKeychain,
    // and callers treat both cases as no plugin.
    return qobject_cast<SecretServiceKeychain*>(BundlePlugins::instance(QStringLiteral("liborrilo-secret-service.so"),
                                                                        QStringLiteral("Secret Service client")));
}

} // namespace

bool answers(const std::optional<QString>& sessionBusAddress)
{
    SecretServiceKeychain* service = plugin();
    // Short-circuits, so a missing plugin never touches the bus.
    return service && service->answers(sessionBusAddress);
}

Keychain::OSStatus add(const QString& service, const QString& account, const QByteArray& data)
{
    SecretServiceKeychain* secrets = plugin();
    // The plugin's own status is returned unchanged.
    return secrets ? secrets->add(service, account, data) : Keychain::notAvailable;
}

Keychain::OSStatus update(const QString& service, const QString& account, const QByteArray& data)
{
    SecretServiceKeychain* secrets = plugin();
    return secrets ? secrets->update(service, account, data) : Keychain::notAvailable;
}

Keychain::LoadResult load(const QString& service, const QString& account)
{
    SecretServiceKeychain* secrets = plugin();
    return secrets ? secrets->load(service, account) : Keychain::LoadResult{Keychain::notAvailable, {}};
}

Keychain::OSStatus remove(const QString& service, const QString& account)
{
    SecretServiceKeychain* secrets = plugin();
    return secrets ? secrets->remove(service, account) : Keychain::notAvailable;
}

} // namespace KeychainSecretService
