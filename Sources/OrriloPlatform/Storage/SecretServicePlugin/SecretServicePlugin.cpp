/*
 * Exposes the libsecret keychain functions as the plugin's SecretServiceKeychain methods. Each
 * method forwards its arguments unchanged to the LibsecretKeychain function of the same name and
 * returns its result, so the plugin object keeps no state of its own.
 */
#include "OrriloPlatform/Storage/SecretServicePlugin/SecretServicePlugin.h"

#include "OrriloPlatform/Storage/SecretServicePlugin/LibsecretKeychain.h"

bool SecretServicePlugin::answers(const std::optional<QString>& sessionBusAddress)
{
    return LibsecretKeychain::answers(sessionBusAddress);
}

Keychain::OSStatus SecretServicePlugin::add(const QString& service, const QString& account, const QByteArray& data)
{
    return LibsecretKeychain::add(service, account, data);
}

Keychain::OSStatus SecretServicePlugin::update(const QString& service, const QString& account, const QByteArray& data)
{
    return LibsecretKeychain::update(service, account, data);
}

Keychain::LoadResult SecretServicePlugin::load(const QString& service, const QString& account)
{
    return LibsecretKeychain::load(service, account);
}

Keychain::OSStatus SecretServicePlugin::remove(const QString& service, const QString& account)
{
    return LibsecretKeychain::remove(service, account);
}
