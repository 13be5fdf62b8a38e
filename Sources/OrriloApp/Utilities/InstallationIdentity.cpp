#include "Utilities/InstallationIdentity.h"

#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/KeychainStore.h"

#include <QStringDecoder>
#include <QUuid>

namespace InstallationIdentity {
namespace {

using KeychainStore::PersistenceBackend;

std::optional<QByteArray> read(const PersistenceBackend& backend)
{
    if (backend.kind == PersistenceBackend::Kind::keychain)
        return KeychainStore::load(backend.payload, account());
    return KeychainStore::loadFromDefaults(account(), backend.payload);
}

void write(const PersistenceBackend& backend, const QByteArray& data)
{
    // A failed keychain write is ignored: the next call simply makes another identifier.
    if (backend.kind == PersistenceBackend::Kind::keychain)
        KeychainStore::save(data, backend.payload, account());
    else
        KeychainStore::saveToDefaults(data, account(), backend.payload);
}

std::optional<QString> utf8Text(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString account() { return QStringLiteral("installation-id"); }

QString current()
{
    return current(MainBundle::main().bundleIdentifier(),
                   OrriloReleaseTestConfiguration::current().keychainServiceName());
}

QString current(const std::optional<QString>& bundleIdentifier, const std::optional<QString>& releaseTestServiceName)
{
    if (const auto stored = read(KeychainStore::persistenceBackend(bundleIdentifier, releaseTestServiceName))) {
        if (const auto text = utf8Text(*stored))
            return *text;
    }
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    write(KeychainStore::persistenceBackend(bundleIdentifier, releaseTestServiceName), identifier.toUtf8());
    return identifier;
}

} // namespace InstallationIdentity
