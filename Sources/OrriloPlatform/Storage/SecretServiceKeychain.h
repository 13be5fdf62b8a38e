#pragma once

#include "OrriloPlatform/Storage/Keychain.h"

#include <QtPlugin>
#include <optional>

// The Keychain operations on the freedesktop Secret Service: a plugin inside the bundle, loaded at
// the first use of the keychain, so that libsecret and what it needs stay out of the application's
// start. Safe on any thread.
class SecretServiceKeychain
{
public:
    virtual ~SecretServiceKeychain() = default;
    virtual bool answers(const std::optional<QString>& sessionBusAddress) = 0;
    virtual Keychain::OSStatus add(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual Keychain::OSStatus update(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual Keychain::LoadResult load(const QString& service, const QString& account) = 0;
    virtual Keychain::OSStatus remove(const QString& service, const QString& account) = 0;
};

#define SecretServiceKeychain_iid "app.orrilo.SecretServiceKeychain/1.0"
Q_DECLARE_INTERFACE(SecretServiceKeychain, SecretServiceKeychain_iid)
