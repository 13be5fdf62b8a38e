/*
 * Keeps the test installation identifier as a keychain item under the test service that the
 * configuration names. load and save are the two primitives. currentInstallationID reads through
 * load and, failing that, generates a UUID and writes it through save. setInstallationID checks
 * its input, then writes through save. Each call looks up the service name again, so nothing is
 * held between calls.
 */
#include "OrriloSupport/OrriloReleaseTestRemoteHarness.h"

#include <QStringDecoder>
#include <QUuid>

namespace {

// Valid UTF-8 as text; none otherwise.
std::optional<QString> decodedUtf8(const QByteArray& data)
{
    // A stateless decoder keeps nothing from one call to the next, so the whole buffer is judged
    // at once.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QByteArray> OrriloReleaseTestRemoteHarness::load(const QString& account,
                                                               const OrriloReleaseTestConfiguration& configuration,
                                                               const Keychain& keychain)
{
    const std::optional<QString> service = configuration.keychainServiceName();
    if (!service)
        return std::nullopt;
    // Every status other than success, itemNotFound included, becomes none, so the caller cannot
    // tell a missing item from an unreadable one.
    const Keychain::LoadResult result = keychain.load(*service, account);
    if (result.status != Keychain::success)
        return std::nullopt;
    return result.data;
}

std::optional<OrriloReleaseTestRemoteHarnessError>
OrriloReleaseTestRemoteHarness::save(const QByteArray& data, const QString& account,
                                     const OrriloReleaseTestConfiguration& configuration, const Keychain& keychain)
{
    const std::optional<QString> service = configuration.keychainServiceName();
    // An empty service name counts as missing here as well.
    if (!service || service->isEmpty())
        return OrriloReleaseTestRemoteHarnessError::missingKeychainService();
    Keychain::OSStatus status = keychain.update(*service, account, data);
    if (status == Keychain::itemNotFound) {
        status = keychain.add(*service, account, data);
        // Someone added it in between: replace that value.
        if (status == Keychain::duplicateItem)
            status = keychain.update(*service, account, data);
    }
    // Only the last attempt's status is reported: update gives itemNotFound, add gives
    // duplicateItem, the second update succeeds, and the result is none.
    if (status != Keychain::success)
        return OrriloReleaseTestRemoteHarnessError::keychain(status);
    return std::nullopt;
}

QString OrriloReleaseTestRemoteHarness::currentInstallationID(const OrriloReleaseTestConfiguration& configuration,
                                                              const Keychain& keychain)
{
    if (const auto data = load(installationIDAccount(), configuration, keychain))
        if (const auto text = decodedUtf8(*data))
            return *text;
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The save result is ignored, so when saving fails the new UUID is still returned and the next
    // call produces a different one.
    save(identifier.toUtf8(), installationIDAccount(), configuration, keychain);
    return identifier;
}

std::optional<OrriloReleaseTestRemoteHarnessError> OrriloReleaseTestRemoteHarness::setInstallationID(
    const QString& identifier, const OrriloReleaseTestConfiguration& configuration, const Keychain& keychain)
{
    const std::optional<QString> service = configuration.keychainServiceName();
    if (!service || service->isEmpty())
        return OrriloReleaseTestRemoteHarnessError::missingKeychainService();
    // An empty identifier would make every usage event carry an empty installation.
    const QString trimmed = identifier.trimmed();
    if (trimmed.isEmpty())
        return OrriloReleaseTestRemoteHarnessError::emptyInstallationID();
    return save(trimmed.toUtf8(), installationIDAccount(), configuration, keychain);
}
