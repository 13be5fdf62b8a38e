#pragma once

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
QString desktopFolderTitle();
QString desktopFolderDescription(const QString& appName);
// "Turn Off" while the row shows granted, else "Turn On".
QString permissionActionTitle(bool isGranted);
QString permissionStatus(bool isGranted);
QString permissionsHelper();

QString launchSetupHeading();
QString launchAtLoginTitle();
QString launchAtLoginDescription(const QString& appName);

QString demoTitle();
QString demoBody(const QString& appName);

QString firstScreenshotTitle();
QString firstScreenshotBody(const QString& appName);
QString waitingForScreenshot();
QString screenshotDetected();
QString stillWaiting(const QString& appName);
QString shortcutCaption(OnboardingShortcutCombo combo);

} // namespace OnboardingTexts
