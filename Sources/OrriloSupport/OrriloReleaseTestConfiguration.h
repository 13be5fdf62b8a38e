#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What the release-test environment variables say. The application reads current(); a test
// driver builds the same value from the environment it gives the application.
class OrriloReleaseTestConfiguration
{
public:
    using Environment = QHash<QString, QString>;

    explicit OrriloReleaseTestConfiguration(const Environment& environment);

    // Built from the process environment at first use, never changed afterwards.
    static const OrriloReleaseTestConfiguration& current();
    static Environment processEnvironment();
    // Keychain accounts that the test storage may hold under the test keychain service.
    static QStringList knownKeychainAccounts();

    bool isEnabled() const { return m_isEnabled; }
    QString runID() const { return m_runID; }
    std::optional<QString> defaultsSuiteName() const { return m_defaultsSuiteName; }
    std::optional<QString> appSupportDirectory() const { return m_appSupportDirectory; }
    std::optional<QString> screenshotDirectory() const { return m_screenshotDirectory; }
    std::optional<QString> keychainServiceName() const { return m_keychainServiceName; }
    std::optional<QString> diagnosticsDirectory() const { return m_diagnosticsDirectory; }
    bool enableInstallPrompt() const { return m_enableInstallPrompt; }

    // The test defaults suite; none without a suite name or when the name is refused.
    std::optional<UserDefaults> userDefaults() const;
    std::optional<QString> stateFileURL() const;
    std::optional<QString> eventsFileURL() const;
    std::optional<QString> screenshotIngestRequestFileURL() const;
    // "Orrilo/editor-interactions.log" in the user's log folder as the environment names it:
    // XDG_STATE_HOME when absolute, else ".local/state" in HOME (the user database's home when HOME
    // is not absolute).
    QString editorInteractionLogFileURL() const;

    bool operator==(const OrriloReleaseTestConfiguration&) const = default;

private:
    std::optional<QString> fileInDiagnosticsDirectory(const QString& fileName) const;

    bool m_isEnabled = false;
    QString m_runID;
    std::optional<QString> m_defaultsSuiteName;
    std::optional<QString> m_appSupportDirectory;
    std::optional<QString> m_screenshotDirectory;
    std::optional<QString> m_keychainServiceName;
    std::optional<QString> m_diagnosticsDirectory;
    bool m_enableInstallPrompt = false;
    QString m_logFolder;
};
