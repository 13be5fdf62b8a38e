/*
 * Declares the class that Qt's plugin loader instantiates from the bundle's plugin. Its metadata
 * names the SecretServiceKeychain interface id, so a qobject_cast to that interface works on the
 * loaded instance, and each override lands in the libsecret functions.
 */
#pragma once

#include "OrriloPlatform/Storage/SecretServiceKeychain.h"

#include <QObject>

// The Secret Service through libsecret, as the bundle's plugin.
class SecretServicePlugin : public QObject, public SecretServiceKeychain
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SecretServiceKeychain_iid)
    Q_INTERFACES(SecretServiceKeychain)

public:
    bool answers(const std::optional<QString>& sessionBusAddress) override;
    Keychain::OSStatus add(const QString& service, const QString& account, const QByteArray& data) override;
    Keychain::OSStatus update(const QString& service, const QString& account, const QByteArray& data) override;
    Keychain::LoadResult load(const QString& service, const QString& account) override;
    Keychain::OSStatus remove(const QString& service, const QString& account) override;
};
