#pragma once

#include <QString>
#include <QtGlobal>

// Why a remote-harness action on the test keychain failed.
struct OrriloReleaseTestRemoteHarnessError
{
    enum class Kind {
        // No test keychain service is configured.
        missingKeychainService,
        // The identifier to store is empty after trimming.
        emptyInstallationID,
        // The keychain refused the operation with `status`.
        keychain,
    };

    Kind kind = Kind::missingKeychainService;
    qint32 status = 0;

    static OrriloReleaseTestRemoteHarnessError missingKeychainService() { return {Kind::missingKeychainService, 0}; }
    static OrriloReleaseTestRemoteHarnessError emptyInstallationID() { return {Kind::emptyInstallationID, 0}; }
    static OrriloReleaseTestRemoteHarnessError keychain(qint32 status) { return {Kind::keychain, status}; }

    QString description() const;

    bool operator==(const OrriloReleaseTestRemoteHarnessError&) const = default;
};
