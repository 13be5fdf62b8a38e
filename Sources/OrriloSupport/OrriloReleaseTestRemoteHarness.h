#pragma once

#include "OrriloPlatform/Storage/Keychain.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestRemoteHarnessError.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reads and sets, for a test driver, the installation identifier that an application started with
// the same configuration reports: the generic-password item "installation-id" of the test keychain
// service. The keychain defaults to the one the application uses; tests may pass another.
class OrriloReleaseTestRemoteHarness
{
public:
    static QString installationIDAccount() { return QStringLiteral("installation-id"); }

    // The stored identifier as it is (possibly empty); otherwise a new lower-case UUID, which it
    // tries to store. Without a test keychain service, a new UUID at every call.
    static QString currentInstallationID(const OrriloReleaseTestConfiguration& configuration,
                                         const Keychain& keychain = Keychain::standard());
    // Stores the identifier without surrounding white space; none on success.
    static std::optional<OrriloReleaseTestRemoteHarnessError>
    setInstallationID(const QString& identifier, const OrriloReleaseTestConfiguration& configuration,
                      const Keychain& keychain = Keychain::standard());

    // The item's data; none without a test service, without an item, or when it cannot be read.
    static std::optional<QByteArray> load(const QString& account, const OrriloReleaseTestConfiguration& configuration,
                                          const Keychain& keychain);
    // Replaces the item's data in place, or adds the item when there is none: the stored value is
    // never removed before its replacement is written. None on success.
    static std::optional<OrriloReleaseTestRemoteHarnessError> save(const QByteArray& data, const QString& account,
                                                                   const OrriloReleaseTestConfiguration& configuration,
                                                                   const Keychain& keychain);
};
