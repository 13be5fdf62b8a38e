/*
 * Builds each onboarding string by concatenation, putting in the display name, folder name or
 * shortcut text where needed. Some texts reuse others: the two "turn on" hints include
 * `desktopFolderTitle`, and `stillWaiting` includes `shortcutText` for both capture combinations.
 * An empty folder name selects the Desktop wording throughout.
 */
#include "UI/Onboarding/OnboardingTexts.h"

#include <QKeySequence>

// Texts are joined piece by piece: a display name holding "%1" stays as it is.
namespace OnboardingTexts {

QString welcomeTitle(const QString& appName) { return QStringLiteral("Welcome to ") + appName; }

QString welcomeBody(const QString& appName)
{
    // The "\n\n" becomes an empty line between the two paragraphs when the text is wrapped.
    return QStringLiteral("Screenshots should be simple.\n\n") + appName
           + QStringLiteral(" keeps every screenshot right where you need it, makes editing instant, and removes the "
                            "annoying parts of the screenshot workflow.");
}

QString permissionsTitle(const QString& appName) { return appName + QStringLiteral(" needs a couple permissions"); }

QString permissionsBody(const QString& appName)
{
    // The first piece ends in "\n\n", so the privacy sentence is its own paragraph after an empty
    // line.
    return appName + QStringLiteral(" only asks for the minimum permissions required to take screenshots.\n\n")
           + QStringLiteral("We do not track, record, or upload anything from your screen. Everything stays local on "
                            "your computer.");
}

QString screenRecordingTitle() { return QStringLiteral("Screen Recording"); }

QString screenRecordingDescription(const QString& appName)
{
    return QStringLiteral("Allows ") + appName + QStringLiteral(" to capture screenshots from your screen.");
}

// Example: "Pictures" gives "Pictures Folder"; an empty name gives "Desktop Folder Access".
QString desktopFolderTitle(const QString& folderName)
{
    if (folderName.isEmpty())
        return QStringLiteral("Desktop Folder Access");
    // As short as the row's own title, so that a long folder name still shows.
    return folderName + QStringLiteral(" Folder");
}

QString desktopFolderDescription(const QString& appName, const QString& folderName)
{
    if (folderName.isEmpty())
        return QStringLiteral("Allows ") + appName + QStringLiteral(" to save screenshots to your desktop.");
    // With a named folder the title already names it, so the description says only "this folder".
    return QStringLiteral("Allows ") + appName + QStringLiteral(" to save screenshots to this folder.");
}

QString permissionActionTitle(bool isGranted)
{
    return isGranted ? QStringLiteral("Turn Off") : QStringLiteral("Turn On");
}

QString permissionStatus(bool isGranted)
{
    return isGranted ? QStringLiteral("Enabled") : QStringLiteral("Not enabled");
}

QString permissionsHelper() { return QStringLiteral("On X11 no permission is needed for screenshot capture."); }

// Example: without the folder, "Turn on Screen Recording to continue."; with folder "Shots", "Turn
// on Screen Recording and Shots Folder to continue."
QString permissionsNeeded(bool folderToo, const QString& folderName)
{
    if (!folderToo)
        return QStringLiteral("Turn on ") + screenRecordingTitle() + QStringLiteral(" to continue.");
    return QStringLiteral("Turn on ") + screenRecordingTitle() + QStringLiteral(" and ")
           + desktopFolderTitle(folderName) + QStringLiteral(" to continue.");
}

// Example: a missing folder with an empty name gives "There is no Desktop folder yet. Turn on
// Desktop Folder Access to make it and continue."
QString folderAccessNeeded(const QString& folderName, bool folderMissing)
{
    const QString turnOn = QStringLiteral("Turn on ") + desktopFolderTitle(folderName);
    if (!folderMissing)
        return turnOn + QStringLiteral(" to continue.");
    // The empty name means the Desktop, so the missing-folder sentence names it as such.
    const QString folder = folderName.isEmpty() ? QStringLiteral("Desktop") : folderName;
    return QStringLiteral("There is no ") + folder + QStringLiteral(" folder yet. ") + turnOn
           + QStringLiteral(" to make it and continue.");
}

QString launchSetupHeading() { return QStringLiteral("Launch setup"); }

QString launchAtLoginTitle() { return QStringLiteral("Launch at login"); }

QString launchAtLoginDescription(const QString& appName)
{
    return QStringLiteral("Keep ") + appName + QStringLiteral(" ready whenever you log in.");
}

QString demoTitle() { return QStringLiteral("Never lose a screenshot again"); }

QString demoBody(const QString& appName)
{
    // The two closing sentences sit on their own lines after an empty line.
    return appName
           + QStringLiteral(" keeps your screenshots visible so you can copy, rename, share, or delete them instantly.")
           + QStringLiteral("\n\nNo digging through folders.\nNo disappearing previews.");
}

QString firstScreenshotTitle() { return QStringLiteral("Try it now"); }

QString firstScreenshotBody(const QString& appName)
{
    return QStringLiteral("Take your first screenshot using the same shortcuts you already use.\n\n") + appName
           + QStringLiteral(" will automatically capture it.");
}

QString waitingForScreenshot() { return QStringLiteral("Waiting for your first screenshot..."); }

QString screenshotDetected() { return QStringLiteral("Nice screenshot."); }

// Example with no folder: "Still waiting. Use <full screen> or <selection>, then <app> will pick
// it up."
QString stillWaiting(const QString& appName, const OnboardingCaptureShortcuts& shortcuts, const QString& folder)
{
    QString text = QStringLiteral("Still waiting. Use ") + shortcutText(shortcuts.fullScreen) + QStringLiteral(" or ")
                   + shortcutText(shortcuts.selection);
    // The folder clause appears only when a folder is given, between the shortcuts and the closing
    // clause.
    if (!folder.isEmpty())
        text += QStringLiteral(", or save a screenshot into ") + folder;
    return text + QStringLiteral(", then ") + appName + QStringLiteral(" will pick it up.");
}

// NativeText writes the keys with the platform's own names and separators.
QString shortcutText(QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); }

// The caption comes from the combo's `details`.
QString shortcutCaption(OnboardingShortcutCombo combo) { return details(combo).caption; }

} // namespace OnboardingTexts
