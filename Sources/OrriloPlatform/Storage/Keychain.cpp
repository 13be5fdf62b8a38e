/*
 * Forwards each keychain operation either to the Secret Service or to the file store at
 * m_filePath; which one is decided when the Keychain is made. standard probes the Secret Service
 * once and otherwise falls back to the per-user file under the generic data location. Every call
 * passes service and account unchanged and returns the backend's status.
 */
#include "OrriloPlatform/Storage/Keychain.h"

#include "OrriloPlatform/Storage/KeychainFileStore.h"
#include "OrriloPlatform/Storage/KeychainSecretService.h"

#include <QStandardPaths>

// The file path stays empty for the Secret Service backend, which never reads it.
Keychain::Keychain(Backend backend, QString filePath) : m_backend(backend), m_filePath(std::move(filePath)) {}

Keychain Keychain::standard()
{
    // A function-local static, so the probe runs once per process on the first call, and its
    // answer holds even if a service starts or stops afterwards.
    static const bool secretServiceAnswered = secretServiceAnswers();
    return secretServiceAnswered ? secretService() : fileStore(defaultFileStorePath());
}

Keychain Keychain::secretService() { return Keychain(Backend::secretService, QString()); }

Keychain Keychain::fileStore(const QString& filePath) { return Keychain(Backend::fileStore, filePath); }

QString Keychain::defaultFileStorePath()
{
    // GenericDataLocation normally resolves to $XDG_DATA_HOME, for example ~/.local/share.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/orrilo-keychain/generic-passwords.json");
}

bool Keychain::secretServiceAnswers(const std::optional<QString>& sessionBusAddress)
{
    return KeychainSecretService::answers(sessionBusAddress);
}

Keychain::OSStatus Keychain::add(const QString& service, const QString& account, const QByteArray& data) const
{
    // The same two-way dispatch repeats for every operation below.
    if (m_backend == Backend::secretService)
        return KeychainSecretService::add(service, account, data);
    return KeychainFileStore::add(m_filePath, service, account, data);
}

Keychain::OSStatus Keychain::update(const QString& service, const QString& account, const QByteArray& data) const
{
    if (m_backend == Backend::secretService)
        return KeychainSecretService::update(service, account, data);
    return KeychainFileStore::update(m_filePath, service, account, data);
}

Keychain::LoadResult Keychain::load(const QString& service, const QString& account) const
{
    if (m_backend == Backend::secretService)
        return KeychainSecretService::load(service, account);
    return KeychainFileStore::load(m_filePath, service, account);
}

Keychain::OSStatus Keychain::remove(const QString& service, const QString& account) const
{
    if (m_backend == Backend::secretService)
        return KeychainSecretService::remove(service, account);
    return KeychainFileStore::remove(m_filePath, service, account);
}
