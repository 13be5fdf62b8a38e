/*
 * Starts an interactive region capture into a fresh screenshot path, and falls back to the
 * desktop's screenshot application when the region tool cannot start. Each successful start raises
 * a counter and arms a single-shot timer. When the timer fires, a warning box is shown, but only
 * for the latest start and only if its tool is still running. The box is held through a guarded
 * pointer and closed when the capture ends, when another tool starts, or when the launcher is
 * destroyed.
 */
#include "App/InteractiveScreenshotLauncher.h"

#include "OrriloPlatform/Desktop/InteractiveCapture.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Windows/Alert.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>

InteractiveScreenshotLauncher::InteractiveScreenshotLauncher(InteractiveCapture& capture,
                                                             int unfinishedAfterMilliseconds, QObject* parent)
    : QObject(parent), m_capture(capture), m_unfinishedAfterMilliseconds(unfinishedAfterMilliseconds)
{
    // Any end of the region capture takes the warning off the screen.
    connect(&m_capture, &InteractiveCapture::regionCaptureEnded, this, &InteractiveScreenshotLauncher::closeReport);
}

InteractiveScreenshotLauncher::~InteractiveScreenshotLauncher() { closeReport(); }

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
    if (m_capture.startRegionCapture(filePath, &error)) {
        // A report of an earlier tool is no longer the news.
        closeReport();
        // The counter stamps this start, so a timer armed for an earlier start sees a different
        // value in reportUnfinishedTool and does nothing. Example: if starts 1 and 2 come within
        // the delay, only timer 2 can report.
        const quint64 capture = ++m_captures;
        QTimer::singleShot(m_unfinishedAfterMilliseconds, this, [this, capture] { reportUnfinishedTool(capture); });
        return true;
    }
    SystemLog::log(QStringLiteral("Failed to launch native interactive screenshot capture: ") + error);
    return false;
}

void InteractiveScreenshotLauncher::launchScreenshotApp(const QString& filePath)
{
    m_capture.openScreenshotApplication(filePath, [](const QString& error) {
        SystemLog::log(QStringLiteral("Failed to launch Screenshot app fallback: ") + error);
    });
}

void InteractiveScreenshotLauncher::reportUnfinishedTool(quint64 capture)
{
    // A stale timer shows nothing, and so does a tool that already ended.
    if (capture != m_captures || !m_capture.isRegionCaptureRunning())
        return;
    const QString tool = m_capture.regionCaptureTool();
    // Whole seconds print without a fraction: the default 10000 ms gives "10", and 2500 ms gives
    // "2.5".
    const QString seconds = QString::number(m_unfinishedAfterMilliseconds / 1000.0);
    SystemLog::log(QStringLiteral("Screenshot tool has not finished after %1 s: ").arg(seconds) + tool);
    Alert alert;
    alert.windowTitle = QStringLiteral("Screenshot");
    alert.messageText = tool + QStringLiteral(" has not finished");
    alert.informativeText =
        QStringLiteral("The screenshot tool was started %1 seconds ago and is still running. If it showed you no way "
                       "to choose an area, it may be waiting for something it cannot get, such as the desktop's "
                       "session bus; take the screenshot with your desktop's own key instead.")
            .arg(seconds);
    alert.style = Alert::Style::warning;
    alert.buttons = {QStringLiteral("OK")};
    QMessageBox* report = alert.makeWindow();
    // The box deletes itself when closed, which clears the QPointer, so a later closeReport finds
    // nothing to close.
    report->setAttribute(Qt::WA_DeleteOnClose);
    m_report = report;
    report->show();
    report->raise();
}

void InteractiveScreenshotLauncher::closeReport()
{
    if (m_report)
        m_report->close();
}

QString InteractiveScreenshotLauncher::newScreenshotPath(const QString& folder, const QDateTime& time)
{
    // The name the folder watcher recognises as a screenshot's.
    const QString base = QStringLiteral("Screenshot ") + time.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".png"));
    // Suffixes start at 2 and rise until a name is free. With "… .png" and "… (2).png" taken, the
    // result is "… (3).png".
    for (int n = 2; FileAttributes::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral(" (%1).png").arg(n));
    return path;
}
