#pragma once

#include "Models/OnboardingCaptureShortcuts.h"
#include "Models/OnboardingShortcutCombo.h"

#include <QString>

// The onboarding's words, with the application's display name put in where they name it.
namespace OnboardingTexts {

QString welcomeTitle(const QString& appName);
QString welcomeBody(const QString& appName);

QString permissionsTitle(const QString& appName);
QString permissionsBody(const QString& appName);
QString screenRecordingTitle();
QString screenRecordingDescription(const QString& appName);
// The folder-access row names the folder Orrilo watches by `folderName`; empty while that is the
// Desktop, where the row speaks of the desktop.
QString desktopFolderTitle(const QString& folderName = {});
QString desktopFolderDescription(const QString& appName, const QString& folderName = {});
// "Turn Off" while the row shows granted, else "Turn On".
QString permissionActionTitle(bool isGranted);
QString permissionStatus(bool isGranted);
QString permissionsHelper();
// Beside a greyed Continue: which rows to turn on; for the folder's row alone, also whether the
// folder is still to be made.
QString permissionsNeeded(bool folderToo, const QString& folderName = {});
QString folderAccessNeeded(const QString& folderName, bool folderMissing);

QString launchSetupHeading();
QString launchAtLoginTitle();
QString launchAtLoginDescription(const QString& appName);

QString demoTitle();
QString demoBody(const QString& appName);

QString firstScreenshotTitle();
QString firstScreenshotBody(const QString& appName);
QString waitingForScreenshot();
QString screenshotDetected();
// Names the keys that take the two screenshots on this desktop and, when given, the folder Orrilo
// watches: where the desktop's keys save elsewhere, a screenshot saved there still counts.
QString stillWaiting(const QString& appName, const OnboardingCaptureShortcuts& shortcuts, const QString& folder = {});
// A shortcut as Qt writes it on this desktop: "Shift+Print".
QString shortcutText(QKeyCombination keys);
QString shortcutCaption(OnboardingShortcutCombo combo);

} // namespace OnboardingTexts
