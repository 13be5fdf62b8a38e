#pragma once

#include "OrriloPlatform/Desktop/DesktopEnvironment.h"
#include "OrriloPlatform/Desktop/ToolTranslations.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The folder this desktop saves screenshots into, as its screenshot tool's own settings say. The
// running desktop chooses first: GNOME Shell's folder under the Pictures folder (GNOME), Spectacle's
// save location (KDE), xfce4-screenshooter's folder (Xfce), the folder last chosen in
// mate-screenshot's save dialog (MATE). Then, on any desktop, the folder set in an installed
// Flameshot, Spectacle, xfce4-screenshooter or gnome-screenshot. Where none applies, the desktop
// tool's own default: the Pictures folder for Spectacle (KDE), the Desktop for mate-screenshot
// (MATE); on other desktops Pictures/Screenshots when it exists, else the Pictures folder when it
// exists. Last, the Desktop, else the home folder.
// Every folder goes through one check (FolderCheck): a file, the root folder, a link that loops
// or a path longer than the system takes is never taken, and the next step is tried instead. A
// tool's folder is taken when it exists, except GNOME Shell's and Spectacle's, which those tools
// create at their first screenshot: theirs may be missing as long as its parent is a folder.
// Settings files, the user's folder settings among them, are read only when they are regular
// files of bounded size, so none can stall a call.
//
// Every settings file and folder that an answer looked at is remembered with its stamp; the next
// call compares the stamps (one stat each) and reads the settings again only when one changed, so
// asking again without a change costs no file reads. GUI thread only.
class ScreenshotSaveLocation
{
public:
    struct Environment
    {
        DesktopEnvironment desktop = DesktopEnvironment::other;
        ToolTranslations::Translator translate;
        // Whether a program is installed; by default, whether it is on the PATH.
        std::function<bool(const QString& program)> isInstalled;
    };

    explicit ScreenshotSaveLocation(Environment environment);
    // The desktop named in `environment`, the installed translations and programs.
    static Environment systemEnvironment(const QProcessEnvironment& environment);

    QString folder();
    // When the answer last moved to another folder because something it depends on changed: a
    // settings file's modification time, else (a folder, a removed file) the last call that still
    // saw things as they were. None while the answer is the first one.
    std::optional<QDateTime> folderChangedAt() const { return m_folderChangedAt; }
    // How many times the settings were read so far.
    int resolutionCount() const { return m_resolutionCount; }
    // The settings files and folders the last answer looked at: a change at any of them may move
    // the answer (the next call sees it).
    QStringList observedPaths() const;

    // The folders that a screenshot tool keeps for screenshots alone (GNOME Shell's and Spectacle's
    // "Screenshots" under the Pictures folder), in the user's language and in English.
    static QStringList dedicatedFolders(const QString& pictures, const ToolTranslations::Translator& translate);

private:
    struct Observation
    {
        QString path;
        bool isFolder = false;
        FileChangeStamp stamp;
    };

    QString resolve();
    std::optional<QString> desktopToolFolder(const QString& home, const QString& configHome, const QString& pictures);
    std::optional<QString> installedToolFolder(const QString& home, const QString& configHome);
    // Each tool's folder as its settings file names it; the settings file is observed either way.
    std::optional<QString> spectacleFolder(const QString& home, const QString& configHome);
    std::optional<QString> xfceScreenshooterFolder(const QString& home, const QString& configHome);
    // Remembers the folder and answers whether screenshots go there: a usable folder that
    // exists or, for a tool that makes its folder at its first screenshot, one that may.
    bool acceptFolder(const QString& path, bool toolMakesFolder);
    void observeFile(const QString& path);
    bool hasChanged() const;
    // When the latest of the changes since the last call was made.
    QDateTime latestChangeTime() const;

    Environment m_environment;
    QList<Observation> m_observations;
    std::optional<QString> m_folder;
    std::optional<QDateTime> m_folderChangedAt;
    // The last call's start: everything observed was as remembered then.
    QDateTime m_lastCheck;
    int m_resolutionCount = 0;
};
