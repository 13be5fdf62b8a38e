#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class ProcessExitWatch;

// Interactive screen capture by the desktop's own tools: the user picks a region and the picture
// is saved to a file. The application never captures pixels itself.
class InteractiveCapture : public QObject
{
    Q_OBJECT

public:
    // A region-capture tool: the program and its arguments, "%f" standing for the file to write.
    struct Tool
    {
        QString program;
        QStringList arguments;
    };
    // The tools tried, in this order; the first one installed is used.
    static QList<Tool> regionCaptureTools();

    // `searchPath` lists the folders searched for the tools (empty: the PATH of the process);
    // `bus` reaches the desktop portal.
    explicit InteractiveCapture(QStringList searchPath = {}, QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

    // Starts the first installed region-capture tool, saving into `filePath`, without waiting for
    // it. False, with the reason in `error`, when no tool is installed or it could not start.
    bool startRegionCapture(const QString& filePath, QString* error);
    // Whether the tool started last still runs (the user is choosing a region, or it hangs), and
    // its name.
    bool isRegionCaptureRunning() const;
    QString regionCaptureTool() const { return m_tool; }

    // Opens the desktop's screenshot dialog (the desktop portal's interactive screenshot); the
    // picture it takes is copied to `filePath`. Returns at once; a failure to open the dialog, or
    // to copy its picture, is reported later through `onFailure` with its description.
    void openScreenshotApplication(const QString& filePath, std::function<void(const QString& error)> onFailure);

signals:
    // The tool started last has ended.
    void regionCaptureEnded();

private:
    QStringList m_searchPath;
    QDBusConnection m_bus;
    QPointer<ProcessExitWatch> m_running;
    QString m_tool;
};
