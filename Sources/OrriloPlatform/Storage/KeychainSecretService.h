#pragma once

#include "OrriloPlatform/Storage/Keychain.h"

// The Keychain operations on the freedesktop Secret Service, through the bundle's plugin (libsecret),
// loaded at the first call. Items carry the attributes "service" and "account", so other Secret
// Service tools find them. Without the plugin no Secret Service answers and every operation reports
// notAvailable.
namespace KeychainSecretService {

bool answers(const std::optional<QString>& sessionBusAddress);

Keychain::OSStatus add(const QString& service, const QString& account, const QByteArray& data);
Keychain::OSStatus update(const QString& service, const QString& account, const QByteArray& data);
Keychain::LoadResult load(const QString& service, const QString& account);
Keychain::OSStatus remove(const QString& service, const QString& account);

} // namespace KeychainSecretService
