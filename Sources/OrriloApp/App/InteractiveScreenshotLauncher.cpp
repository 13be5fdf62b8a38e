#include "App/InteractiveScreenshotLauncher.h"

#include "OrriloPlatform/Desktop/InteractiveCapture.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QDir>

InteractiveScreenshotLauncher::InteractiveScreenshotLauncher(InteractiveCapture& capture) : m_capture(capture) {}

InteractiveScreenshotTriggerMode InteractiveScreenshotLauncher::triggerInteractiveScreenshot(const QString& folder)
{
    const QString path = newScreenshotPath(folder, QDateTime::currentDateTime());
    const bool launched = launchNativeInteractiveScreenshotSelection(path);
    if (!launched)
        launchScreenshotApp(path);
    return launched ? InteractiveScreenshotTriggerMode::nativeInteractiveCapture
                    : InteractiveScreenshotTriggerMode::screenshotAppFallback;
}

bool InteractiveScreenshotLauncher::launchNativeInteractiveScreenshotSelection(const QString& filePath)
{
    QString error;
    if (m_capture.startRegionCapture(filePath, &error))
        return true;
    SystemLog::log(QStringLiteral("Failed to launch native interactive screenshot capture: ") + error);
    return false;
}

void InteractiveScreenshotLauncher::launchScreenshotApp(const QString& filePath)
{
    m_capture.openScreenshotApplication(filePath, [](const QString& error) {
        SystemLog::log(QStringLiteral("Failed to launch Screenshot app fallback: ") + error);
    });
}

QString InteractiveScreenshotLauncher::newScreenshotPath(const QString& folder, const QDateTime& time)
{
    // The name the folder watcher recognises as a screenshot's.
    const QString base = QStringLiteral("Screenshot ") + time.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".png"));
    for (int n = 2; FileAttributes::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral(" (%1).png").arg(n));
    return path;
}
