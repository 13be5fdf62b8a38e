#pragma once

#include "App/InteractiveScreenshotTriggerMode.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class InteractiveCapture;
class QMessageBox;

// The capture command: the desktop's region-capture tool lets the user pick a region and saves it
// into the screenshot folder under the name a screenshot gets, where the folder watcher finds it;
// when no such tool starts, the desktop's screenshot dialog is asked for instead. The application
// takes no picture itself. A tool that has not finished a while after it started (it may hang, as
// gnome-screenshot does without a session bus) is reported to the user, and the report goes once
// the tool ends. GUI thread only.
class InteractiveScreenshotLauncher : public QObject
{
    Q_OBJECT

public:
    static constexpr int unfinishedToolMilliseconds = 10000;

    explicit InteractiveScreenshotLauncher(InteractiveCapture& capture,
                                           int unfinishedAfterMilliseconds = unfinishedToolMilliseconds,
                                           QObject* parent = nullptr);
    ~InteractiveScreenshotLauncher() override;

    // Starts the capture into `folder` and returns at once with how it was started.
    InteractiveScreenshotTriggerMode triggerInteractiveScreenshot(const QString& folder);
    bool launchNativeInteractiveScreenshotSelection(const QString& filePath);
    void launchScreenshotApp(const QString& filePath);

    // "Screenshot <date> at <time>.png" in the folder, with " (n)" added when that name is taken.
    static QString newScreenshotPath(const QString& folder, const QDateTime& time);

    // The report of a tool that has not finished, while it is on screen.
    QMessageBox* unfinishedToolReport() const { return m_report; }

private:
    void reportUnfinishedTool(quint64 capture);
    void closeReport();

    InteractiveCapture& m_capture;
    int m_unfinishedAfterMilliseconds;
    // Counts the tools started: a report is only for the one started last.
    quint64 m_captures = 0;
    QPointer<QMessageBox> m_report;
};
