#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a reset of the test storage may touch, whatever the test environment names: only folders of
// their own strictly below the temporary folder, never the user's own folders and settings, nor
// the release build's keychain items. A refusal says why, in words for the person running the
// driver.
class OrriloReleaseTestResetSafety
{
public:
    // The folders to protect, with a name for each.
    struct ProtectedFolder
    {
        QString name;
        QString path;
    };
    struct ProtectedFolders
    {
        // The only place where folders are reset, with its links resolved.
        QString temporary;
        // HOME when set and absolute, and the password database's home when it differs.
        QStringList homes;
        // The password database's home: the temporary folder must not hold it.
        QString databaseHome;
        // Refused, together with everything above them.
        QList<ProtectedFolder> roots;
        // Refused, together with everything above and inside them.
        QList<ProtectedFolder> userData;
    };

    // The homes (HOME when absolute, and the user database's home), the data, configuration, state
    // and cache roots the environment names, then the given folders of the user's, and Orrilo's
    // application-support folder in the environment's data root.
    static ProtectedFolders protectedFolders(const QHash<QString, QString>& environment, const QString& temporaryFolder,
                                             const QString& databaseHome, const QList<ProtectedFolder>& usersFolders);
    // The same as this process sees them: its environment and temporary folder, the user's
    // well-known folders, the folder the desktop saves screenshots into, Orrilo's preferences and
    // keychain file.
    static ProtectedFolders currentProtectedFolders();

    // Why the folder must not be emptied; none when it may. Every link in the path is resolved,
    // the last one included.
    static std::optional<QString> refusalForFolder(const QString& path, const ProtectedFolders& folders);
    // What a reset removes and creates again for an accepted folder: the link itself when the path
    // names a symbolic link (written "link", "link/" or "link/."), else the folder the path leads to.
    static QString placeToReset(const QString& path);
    // Why the defaults suite must not be removed or seeded; none when it may.
    static std::optional<QString> refusalForDefaultsSuite(const QString& suiteName);
    // Why the keychain service's items must not be deleted; none when they may.
    static std::optional<QString> refusalForKeychainService(const QString& serviceName);
};
