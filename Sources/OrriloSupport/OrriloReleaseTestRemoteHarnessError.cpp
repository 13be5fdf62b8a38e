/*
 * Builds a message for the person running the driver: the setting to configure, the empty
 * identifier, or the keychain status with both its number and a short name.
 */
#include "OrriloSupport/OrriloReleaseTestRemoteHarnessError.h"

#include "OrriloPlatform/Storage/Keychain.h"

namespace {

QString statusName(qint32 status)
{
    switch (status) {
    case Keychain::itemNotFound:
        return QStringLiteral("item not found");
    case Keychain::duplicateItem:
        return QStringLiteral("duplicate item");
    case Keychain::notAvailable:
        return QStringLiteral("keychain not available");
    case Keychain::authFailed:
        return QStringLiteral("keychain locked");
    case Keychain::ioError:
        return QStringLiteral("input/output error");
    default:
        // Any status without a named constant, zero included, reads as "unknown status" beside its
        // number.
        return QStringLiteral("unknown status");
    }
}

} // namespace

QString OrriloReleaseTestRemoteHarnessError::description() const
{
    switch (kind) {
    case Kind::missingKeychainService:
        return QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE must be set for release-test remote actions.");
    case Kind::emptyInstallationID:
        return QStringLiteral("The installation identifier is empty.");
    case Kind::keychain:
        // The keychain case leaves the switch and uses the shared message below, which also
        // receives any kind not listed here.
        break;
    }
    return QStringLiteral("The keychain refused the operation (OSStatus error %1: %2).")
        .arg(QString::number(status), statusName(status));
}
