#pragma once

#include "App/InteractiveScreenshotTriggerMode.h"

#include <QDateTime>
#include <QString>

class InteractiveCapture;

// The capture command: the desktop's region-capture tool lets the user pick a region and saves it
// into the screenshot folder under the name a screenshot gets, where the folder watcher finds it;
// when no such tool starts, the desktop's screenshot dialog is asked for instead. The application
// takes no picture itself. GUI thread only.
class InteractiveScreenshotLauncher
{
public:
    explicit InteractiveScreenshotLauncher(InteractiveCapture& capture);

    // Starts the capture into `folder` and returns at once with how it was started.
    InteractiveScreenshotTriggerMode triggerInteractiveScreenshot(const QString& folder);
    bool launchNativeInteractiveScreenshotSelection(const QString& filePath);
    void launchScreenshotApp(const QString& filePath);

    // "Screenshot <date> at <time>.png" in the folder, with " (n)" added when that name is taken.
    static QString newScreenshotPath(const QString& folder, const QDateTime& time);

private:
    InteractiveCapture& m_capture;
};
