#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a reset of the test storage must never remove, whatever the test environment names: the
// user's own folders and settings. A refusal says why, in words for the person running the driver.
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
        QString home;
        // Refused, together with everything above them.
        QList<ProtectedFolder> roots;
        // Refused, together with everything above and inside them.
        QList<ProtectedFolder> userData;
    };

    // Home, the data and configuration roots, the user's well-known folders, the folder the desktop
    // saves screenshots into, and Orrilo's own application data, as this process sees them.
    static ProtectedFolders currentProtectedFolders();

    // Why the folder must not be emptied; none when it may.
    static std::optional<QString> refusalForFolder(const QString& path);
    static std::optional<QString> refusalForFolder(const QString& path, const ProtectedFolders& folders);
    // Why the defaults suite must not be removed; none when it may.
    static std::optional<QString> refusalForDefaultsSuite(const QString& suiteName);
};
